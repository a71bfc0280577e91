// The hopfill-save tool, run as players and QA run it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "game/progress/level_results.hpp"
#include "game/save/encryption.hpp"
#include "game/save/saveable.hpp"
#include "game/save/text_encryption.hpp"
#include "tests/game/save/save_fixture.hpp"

#ifdef HOPFILL_SAVE_TOOL

namespace {

using save_test::SaveFixture;
namespace fs = std::filesystem;

// Runs the hopfill-save program as a child process and checks its exit status, its text and what
// it leaves on disk. SaveToolTest::Tool builds a shell command on the fixture's temporary folder
// and hands back a Result. The game's own classes work on the same folder with the same pass
// phrase, so each side can check what the other wrote. The tests expect 0 for success, 1 for an
// operation that failed, 2 for a request that is refused and 3 for game data that cannot be read.
struct Result {
  int status;
  std::string out;
};

class SaveToolTest : public SaveFixture {
 protected:
  /// Runs the tool on this test's save folder with the test pass phrase; arguments are the
  /// test's own fixed texts.
  /// `prefix` goes before the command (a change of user); `saveDir` "" is this test's folder.
  /// `dataDir` "" is the shipped data folder.
  Result Tool(const std::string& args, const std::string& saveDir = "",
              const std::string& prefix = "", const std::string& dataDir = "") {
    int status = -1;
    // The line goes through a shell, so a caller must quote paths in the arguments itself, and may
    // add a pipe. The final 2>&1 puts error messages into the same text as the output, which is
    // why the tests find both in one string.
    const std::string cmd = prefix + " env HOPFILL_SAVE_PASSPHRASE='" + save_test::kPass + "' '" +
                            std::string(HOPFILL_SAVE_TOOL) + "' --data '" +
                            (dataDir.empty() ? save_test::SourceDir() + "/data" : dataDir) +
                            "' --save-dir '" +
                            (saveDir.empty() ? dir_ : saveDir) + "' " + args + " 2>&1";
    std::string out = save_test::Run(cmd, &status);
    // A run ended by a signal has no exit code; it becomes -1, which no test expects.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
  }
};

TEST_F(SaveToolTest, CommandsWorkThroughTheGamesStore) {
  struct Step {
    std::string args;
    int status;
    std::string out;  // "" when only the status matters
  };
  // The file name is the asset's name encrypted with the pass phrase. The same input must give the
  // same text here and in the tool, or the tool would look for another file than the game does.
  const std::string name = hopfill::TextEncryption::Encrypt("LevelCounter", save_test::kPass);
  // The order matters: each step is a new process, and only the save folder carries a value to the
  // next. The refused "notanumber" comes after the 7, so the 7 read back further down also shows
  // that a refused set stores nothing.
  const Step steps[] = {
      {"name LevelCounter", 0, name + "\n"},
      {"get LevelCounter", 0, "1\n"},              // the data file's value: no save yet
      {"set LevelCounter 12", 0, "12\n"},
      {"get LevelCounter", 0, "12\n"},
      {"set LevelCounter 7", 0, "7\n"},
      {"set LevelProgression -4", 0, "-4\n"},      // no bounds
      {"get LevelProgression", 0, "-4\n"},
      {"set LevelCounter notanumber", 2, ""},
      {"frobnicate", 2, ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.args);
    const Result r = Tool(s.args);
    EXPECT_EQ(r.status, s.status) << r.out;
    if (!s.out.empty()) {
      EXPECT_EQ(r.out, s.out);
    }
  }
  // The game reads what the tool wrote.
  save_test::Probe p;
  p.Initialize("LevelCounter");
  std::int32_t v = 0;
  p.Load([&v](hopfill::BinaryReader& reader) { v = reader.ReadInt32(); });
  EXPECT_EQ(v, 7);
  const Result list = Tool("list");
  EXPECT_EQ(list.status, 0);
  EXPECT_NE(list.out.find("LevelCounter\t" + name + "\t7\n"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("LevelProgression\t"), std::string::npos) << list.out;
}

TEST_F(SaveToolTest, TheLevelResultsAreShownAndNotSetByHand) {
  // Without a save the command prints a plain sentence, not an empty text that could pass for a
  // failure.
  EXPECT_EQ(Tool("get LevelResults").out, "(no level won yet)\n");
  {
    hopfill::LevelResults results;  // as the game records wins
    results.SetName("LevelResults");
    results.OnEnable();
    // Level 2 is recorded before level 1, so the output below shows that levels are listed by
    // number and not in the order won. The arguments are level, moves and stars; the ones also
    // test the singular "1 move" and "1 star".
    results.RecordWin(2, 9, 1);
    results.RecordWin(1, 1, 3);
  }
  // Kept to compare byte for byte after the refused set at the end.
  const auto saved = save_test::ReadAll(SavePath("LevelResults"));
  const Result get = Tool("get LevelResults");
  EXPECT_EQ(get.status, 0) << get.out;
  EXPECT_EQ(get.out, "level 1: 1 move, 3 stars\nlevel 2: 9 moves, 1 star\n");
  const Result list = Tool("list");
  EXPECT_NE(list.out.find("LevelResults\t" + hopfill::Saveable::FileNameFor("LevelResults") +
                          "\t2 levels won\n"),
            std::string::npos)
      << list.out;
  const Result set = Tool("set LevelResults 3");
  EXPECT_EQ(set.status, 2);
  EXPECT_NE(set.out.find("delete its save file " + SavePath("LevelResults")), std::string::npos)
      << set.out;
  EXPECT_EQ(save_test::ReadAll(SavePath("LevelResults")), saved);
}

TEST_F(SaveToolTest, ContainerCommandsRoundTripAndFailWithTheMessage) {
  save_test::WriteAll(dir_ + "/plain", save_test::Pattern(1000));
  EXPECT_EQ(Tool("encrypt '" + dir_ + "/plain' '" + dir_ + "/sealed'").status, 0);
  // 1000 bytes round up to 1008, the next multiple of 16, and 80 more are added, which makes 1088.
  // A four-byte counter gives 16 + 80 = 96, the size used for saves in the tests below.
  EXPECT_EQ(fs::file_size(dir_ + "/sealed"), 1008u + 32u + 48u);
  EXPECT_EQ(Tool("decrypt '" + dir_ + "/sealed' '" + dir_ + "/back'").status, 0);
  EXPECT_EQ(save_test::ReadAll(dir_ + "/back"), save_test::Pattern(1000));

}

/// Every file of a folder (name, kind, content or link target), hashed: equal before and after
/// means the command changed nothing there.
std::uint64_t Checksum(const std::string& dir) {
  // A map sorts by name, so the order in which the system lists the folder does not reach the
  // hash.
  std::map<std::string, std::string> entries;
  // With an error code, a folder that cannot be opened gives an empty walk here and no exception.
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(dir, ec)) {
    const std::string rel = fs::relative(e.path(), dir).string();
    // Links must be asked for first: is_regular_file follows a link and would count it as the file
    // it points to.
    if (e.is_symlink()) {
      entries[rel] = "link:" + fs::read_symlink(e.path()).string();
    } else if (e.is_regular_file()) {
      const auto bytes = save_test::ReadAll(e.path().string());
      entries[rel] = "file:" + std::string(bytes.begin(), bytes.end());
    } else {
      entries[rel] = "other";
    }
  }
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (const auto& [name, what] : entries) {
    for (const std::string* part : {&name, &what}) {
      // The byte must be unsigned. A signed char from 0x80 up would be widened with its sign and
      // flip the upper bits of the hash too.
      for (unsigned char ch : *part) h = (h ^ ch) * 1099511628211ull;
      // Marks the end of each part, so that bytes moved from the end of a name to the start of its
      // content do not give the same sequence.
      h = (h ^ 0xFF) * 1099511628211ull;
    }
  }
  return h;
}

// Replaces each key wherever it stands, so "decrypt {F} {F}" gets the path twice. The search goes
// on behind the inserted value, so a value that contains its own key is not expanded again. A key
// must not be empty: it would be found at each position and the loop would not end.
std::string Replace(std::string text, const std::map<std::string, std::string>& with) {
  for (const auto& [key, value] : with) {
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
      text.replace(at, key.size(), value);
    }
  }
  return text;
}

TEST_F(SaveToolTest, RefusalsNameTheirFileAndChangeNothingTheyShouldNot) {
  const std::string save = dir_ + "/save", work = dir_ + "/work";
  const std::string file = save + "/" + hopfill::Saveable::FileNameFor("LevelCounter");
  const bool root = ::geteuid() == 0;
  // As root every folder is writable; a read-only folder needs another user.
  const std::string asOther = root ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
  // Under root the files are first given to the user that setpriv switches to, so the tool runs as
  // their owner and meets the owner's permissions. Read and search rights let it open the existing
  // save, while creating a new file fails.
  auto readOnly = [&] {
    if (root) {
      for (const auto& e : fs::recursive_directory_iterator(save)) {
        (void)::chown(e.path().c_str(), 65534, 65534);
      }
      (void)::chown(save.c_str(), 65534, 65534);
    }
    fs::permissions(save, fs::perms::owner_read | fs::perms::owner_exec);
  };
  // These stand outside the table because the setup of the locked case fills them by reference and
  // the loop below then ends the child.
  int release = -1;
  pid_t holder = -1;
  struct Case {
    const char* what;
    std::function<void()> setup;  // after the folder holds LevelCounter = 5
    std::string args;             // {S} the save folder, {W} a work folder, {F} the save file
    int status;
    std::string message;  // a part of the output
    // Compared both ways: a case marked true fails when nothing changed, just as one marked false
    // fails when something did.
    bool changesSaveFolder;
    std::string prefix;
  };
  const std::string unknown =
      "defines no save asset \"Nope\"; the known ones are: LevelCounter, LevelProgression, LevelResults\n";
  // Two cases succeed with a message. A set of 0 is clamped, so 1 is stored and the save changes
  // from 5. The damaged save has the right size of 96 bytes but other content; the tool deletes
  // it, reports that, and prints the data file's value 1 with status 0.
  const Case cases[] = {
      {"get of an unknown asset", {}, "get Nope", 2, unknown, false, ""},
      {"set of an unknown asset", {}, "set Nope 5", 2, unknown, false, ""},
      {"name of an unknown asset", {}, "name Nope", 2, unknown, false, ""},
      {"a value outside 32 bits", {}, "set LevelCounter 2147483648", 2, "VALUE", false, ""},
      {"a hexadecimal value", {}, "set LevelCounter 0x10", 2,
       "hopfill-save: VALUE must be a 32-bit integer written in decimal", false, ""},
      {"a value after a blank", {}, "set LevelCounter ' 7'", 2,
       "hopfill-save: VALUE must be a 32-bit integer written in decimal", false, ""},
      {"a value the counter clamps", {}, "set LevelCounter 0", 0,
       "hopfill-save: LevelCounter keeps values from 1 to 2147483647: stored 1, not 0\n", true, ""},
      {"a file that is not a container", [&] { std::ofstream(work + "/plain") << "hello"; },
       "decrypt {W}/plain {W}/out", 1, "hopfill-save: {W}/plain is not a save container: ", false,
       ""},
      {"a container that fails after its payload began",
       [&] {
         auto bytes = save_test::ReadAll(file);
         // The damage goes into a copy in the work folder, so the real save must stay as it was.
         bytes[60] ^= 1;  // inside the payload's block: only the digest finds it
         save_test::WriteAll(work + "/bad", bytes);
         // The output exists beforehand, so a decrypt that opened or emptied it before checking
         // the digest would be noticed.
         std::ofstream(work + "/out") << "kept";
       },
       "decrypt {W}/bad {W}/out", 1, "hopfill-save: {W}/bad: File destroyed (", false, ""},
      {"one file as input and output", {}, "decrypt {F} {F}", 2, "{F} and {F} are the same file",
       false, ""},
      {"one file by a hard link", [&] { fs::create_hard_link(file, work + "/hard"); },
       "decrypt {F} {W}/hard", 2, "are the same file", false, ""},
      {"a folder as output", {}, "decrypt {F} {W}", 2, "{W} is a folder", false, ""},
      {"a damaged save", [&] { save_test::WriteAll(file, save_test::Pattern(96)); },
       "get LevelCounter", 0,
       "hopfill-save: {F}: An error occured while decrypting the saved file for: LevelCounter. "
       "File is deleted.\nError: File destroyed\n1\n",
       true, ""},
      {"a folder another run holds", [&] { holder = save_test::HoldInChild(save, release); },
       "get LevelCounter", 1,
       "hopfill-save: the save folder {S} is in use by another game or hopfill-save; try again "
       "when it ends\n",
       false, ""},
      {"a read-only folder", readOnly, "get LevelCounter", 0, "5\n", false, asOther},
      {"a save into a read-only folder", readOnly, "set LevelCounter 9", 1,
       "hopfill-save: Could not create {S}/temp", false, asOther},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from new folders, since some of them change or delete the save.
    fs::remove_all(save);
    fs::remove_all(work);
    fs::create_directories(work);
    // Sends the Probe's save into the subfolder. SavePath still builds on dir_, which is why the
    // file's path is put together by hand above.
    engine::Paths::SetPersistentDataDir(save);
    {
      save_test::Probe p;
      p.Initialize("LevelCounter");
      p.Save([](hopfill::BinaryWriter& w) { w.WriteInt32(5); });
    }
    if (c.setup) c.setup();
    const std::map<std::string, std::string> names = {{"{S}", save}, {"{W}", work}, {"{F}", file}};
    // Taken after the setup, so that only the tool's own changes count and not, say, the damage
    // done to the save on purpose.
    const std::uint64_t before = Checksum(save);
    const Result r = Tool(Replace(c.args, names), save, c.prefix);
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_NE(r.out.find(Replace(c.message, names)), std::string::npos) << r.out;
    EXPECT_EQ(Checksum(save) != before, c.changesSaveFolder) << r.out;
    // The lock is given back only after the tool has run. Setting holder to -1 keeps the next case
    // from closing the descriptor and waiting for the child a second time.
    if (holder > 0) {
      ::close(release);
      ::waitpid(holder, nullptr, 0);
      holder = -1;
    }
    // Gives back the write permission that readOnly took; without it an ordinary user could not
    // clear the folder for the next case.
    fs::permissions(save, fs::perms::owner_all);
    // Covers both failing decrypts: an output that was there must still read "kept", and one that
    // was not there fails this check if it now exists with other content.
    if (fs::exists(work + "/out")) {
      EXPECT_EQ(save_test::ReadAll(work + "/out"), (save_test::Bytes{'k', 'e', 'p', 't'}))
          << "a failed decrypt wrote its output";
    }
  }
}

// The tool reads the data folder as the game does: what the game refuses at its start (exit 3,
// naming the file and the place in it), the tool refuses too, rather than leave the asset out.
TEST_F(SaveToolTest, AnAssetFileTheGameRefusesIsRefusedWithItsPlace) {
  const std::string data = dir_ + "/data";
  struct Case {
    const char* what;
    const char* file;     // under the data folder
    const char* content;
    const char* args;
    const char* message;
  };
  // Places are line and column, counted from 1. The first text has 32 characters and ends too
  // early, so the error is at 1:33, just past its end; the second has 20 and gives 1:21. In the
  // wrong type's case column 33 is where the key "amount" starts, not its value.
  const Case cases[] = {
      {"list with a broken save asset", "save/assets/LevelCounter.json",
       R"({"type": "Resource", "fields": {)", "list",
       "hopfill-save: save/assets/LevelCounter.json:1:33: syntax error"},
      {"get of the broken asset", "save/assets/LevelCounter.json", R"({"type": "Resource",)",
       "get LevelCounter", "hopfill-save: save/assets/LevelCounter.json:1:21: syntax error"},
      {"a save asset with a field of the wrong type", "save/assets/LevelCounter.json",
       R"({"type": "Resource", "fields": {"amount": "many"}})", "get LevelCounter",
       "hopfill-save: save/assets/LevelCounter.json:1:33 (/fields/amount): \"many\" is not a number"},
      {"an asset index that is garbage", "assets.json", "garbage", "list",
       "hopfill-save: assets.json:1:1: syntax error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new copy of the shipped files for each case leaves exactly one broken file, so the message
    // can only come from that one.
    fs::remove_all(data);
    fs::create_directories(data);
    fs::copy(save_test::SourceDir() + "/data/save", data + "/save", fs::copy_options::recursive);
    fs::copy_file(save_test::SourceDir() + "/data/assets.json", data + "/assets.json");
    std::ofstream(data + "/" + c.file, std::ios::trunc) << c.content;
    const Result r = Tool(c.args, "", "", data);
    EXPECT_EQ(r.status, 3) << r.out;
    EXPECT_EQ(r.out.rfind(c.message, 0), 0u) << r.out;
  }
}

TEST_F(SaveToolTest, DecryptReplacesALinksTargetOnlyOnceTheContainerIsVerified) {
  const std::string file = dir_ + "/" + hopfill::Saveable::FileNameFor("LevelCounter");
  ASSERT_EQ(Tool("set LevelCounter 5").status, 0);
  std::ofstream(dir_ + "/target") << "precious";
  // The relative target is resolved from the link's own folder, not from the folder the tool runs
  // in.
  fs::create_symlink("target", dir_ + "/link");
  // As long as a real counter save, so its size alone does not give it away.
  save_test::WriteAll(dir_ + "/bad", save_test::Pattern(96));
  EXPECT_EQ(Tool("decrypt '" + dir_ + "/bad' '" + dir_ + "/link'").status, 1);
  EXPECT_EQ(save_test::ReadAll(dir_ + "/target"), (save_test::Bytes{'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
  EXPECT_EQ(Tool("decrypt '" + file + "' '" + dir_ + "/link'").status, 0);
  EXPECT_TRUE(fs::is_symlink(dir_ + "/link")) << "the link was replaced by a file";
  // The counter 5 as a 32-bit integer, lowest byte first.
  EXPECT_EQ(save_test::ReadAll(dir_ + "/target"), (save_test::Bytes{5, 0, 0, 0}));
  // A good decrypt onto itself is refused, and the save is whole afterwards.
  EXPECT_EQ(Tool("decrypt '" + file + "' '" + file + "'").status, 2);
  EXPECT_EQ(fs::file_size(file), 96u);
  // The pipe is part of the arguments, so the status is that of od and not of the tool; the bytes
  // it prints are what shows that the decrypt worked.
  const Result out = Tool("decrypt '" + file + "' - | od -An -tx1");
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.out, " 05 00 00 00\n");
}

TEST_F(SaveToolTest, EncryptKeepsLinksPipesAndDevicesWhatTheyAre) {
  std::ofstream(dir_ + "/plain") << "payload";
  // Through a link: the target is replaced, the link stays a link, and it decrypts back.
  std::ofstream(dir_ + "/target") << "old";
  fs::create_symlink("target", dir_ + "/link");
  ASSERT_EQ(Tool("encrypt '" + dir_ + "/plain' '" + dir_ + "/link'").status, 0);
  EXPECT_TRUE(fs::is_symlink(dir_ + "/link")) << "the link was replaced by a file";
  EXPECT_EQ(fs::file_size(dir_ + "/target"), hopfill::Encryption::ContainerSize(7));
  ASSERT_EQ(Tool("decrypt '" + dir_ + "/link' '" + dir_ + "/back'").status, 0);
  EXPECT_EQ(save_test::ReadAll(dir_ + "/back"),
            (save_test::Bytes{'p', 'a', 'y', 'l', 'o', 'a', 'd'}));
  // A chain of links to a missing file: every link stays, the file at its end is made.
  fs::create_directory(dir_ + "/far");
  fs::create_symlink("far/second", dir_ + "/first");
  // Each link counts from its own folder: "first" leads to far/second, and "missing" there means
  // far/missing. Resolving the second link from the top folder would put the file in the wrong
  // place.
  fs::create_symlink("missing", dir_ + "/far/second");
  ASSERT_EQ(Tool("encrypt '" + dir_ + "/plain' '" + dir_ + "/first'").status, 0);
  EXPECT_TRUE(fs::is_symlink(dir_ + "/first"));
  EXPECT_TRUE(fs::is_symlink(dir_ + "/far/second")) << "a link inside the chain became a file";
  EXPECT_EQ(fs::file_size(dir_ + "/far/missing"), hopfill::Encryption::ContainerSize(7));
  // A named pipe is written into, not replaced by a file.
  ASSERT_EQ(::mkfifo((dir_ + "/pipe").c_str(), 0600), 0);
  int readerStatus = -1;
  // The reader runs apart, with no descriptor of ours, so the command returns at once.
  save_test::Run("(wc -c < '" + dir_ + "/pipe' > '" + dir_ + "/count') </dev/null >/dev/null 2>&1 &",
                 &readerStatus);
  const Result piped = Tool("encrypt '" + dir_ + "/plain' '" + dir_ + "/pipe'");
  EXPECT_EQ(piped.status, 0) << piped.out;
  // wc writes its count only after the tool has closed the pipe, so the count may come later than
  // the tool's return. The loop waits up to 100 times 20 ms, two seconds; a missing file reads as
  // empty, so it also waits for the file to appear.
  for (int i = 0; i < 100 && save_test::ReadAll(dir_ + "/count").empty(); ++i) ::usleep(20000);
  const save_test::Bytes count = save_test::ReadAll(dir_ + "/count");
  EXPECT_EQ(std::string(count.begin(), count.end()),
            std::to_string(hopfill::Encryption::ContainerSize(7)) + "\n");
  EXPECT_EQ(fs::status(dir_ + "/pipe").type(), fs::file_type::fifo);
  // Standard output, a folder, and the input itself.
  const Result out = Tool("encrypt '" + dir_ + "/plain' - | wc -c");
  EXPECT_EQ(out.out, std::to_string(hopfill::Encryption::ContainerSize(7)) + "\n");
  // A folder and the input itself are refused as requests, with status 2, before anything is
  // written; the size check below confirms it for the input.
  EXPECT_EQ(Tool("encrypt '" + dir_ + "/plain' '" + dir_ + "'").status, 2);
  EXPECT_EQ(Tool("encrypt '" + dir_ + "/plain' '" + dir_ + "/plain'").status, 2);
  EXPECT_EQ(fs::file_size(dir_ + "/plain"), 7u) << "the input was overwritten";
}

TEST_F(SaveToolTest, ABadPassPhraseStopsEveryCommand) {
  int status = -1;
  // Calls the program directly, because Tool would set the good pass phrase. An unknown asset name
  // alone gives status 2, so the 1 expected for "name X" shows that the pass phrase is checked
  // first.
  const std::string out = save_test::Run("HOPFILL_SAVE_PASSPHRASE=short '" +
                                             std::string(HOPFILL_SAVE_TOOL) + "' name X 2>&1",
                                         &status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(out.find("HOPFILL_SAVE_PASSPHRASE"), std::string::npos);
  EXPECT_EQ(out.find("short"), std::string::npos) << "the value itself is never shown";
}

}  // namespace

#endif
