/*
 * Drives saving and loading against real folders and reads the outcome back from three places: the
 * files left on disk, the log lines, and the value a load callback received. In most storage tests
 * a Probe is initialized with a name, WriteValue stores one 32-bit number and ReadValue fetches
 * it, with damage, leftovers or limits put in between. Initialize has to come first, because a
 * save or load before it does nothing. The second half tests the pass phrase setting with its own
 * fixture, since it depends on a process-wide environment variable that must be put back
 * afterwards.
 */
#include "game/save/saveable.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

#include "game/save/encryption.hpp"
#include "game/save/pass_phrase.hpp"
#include "game/save/resource.hpp"
#include "game/save/text_encryption.hpp"
#include "game/save/save_folder_lock.hpp"
#include "tests/game/save/save_fixture.hpp"

namespace {

using save_test::Bytes;
using save_test::Probe;
using save_test::SaveFixture;
namespace fs = std::filesystem;

const std::string kWarning = "An error occured while decrypting the saved file for: ";

void WriteValue(Probe& p, std::int32_t v) {
  p.Save([v](hopfill::BinaryWriter& w) { w.WriteInt32(v); });
}

// The result stays empty unless the load callback ran and its read succeeded, so nullopt stands
// for "nothing was applied" and cannot be confused with a stored 0.
std::optional<std::int32_t> ReadValue(Probe& p) {
  std::optional<std::int32_t> got;
  p.Load([&got](hopfill::BinaryReader& r) { got = r.ReadInt32(); });
  return got;
}

TEST_F(SaveFixture, NothingHappensBeforeInitialize) {
  Probe p;
  p.SetName("Coins");
  bool called = false;
  p.Save([&](hopfill::BinaryWriter&) { called = true; });
  p.Load([&](hopfill::BinaryReader&) { called = true; });
  p.RemoveStoredFile();
  EXPECT_FALSE(called);
  EXPECT_TRUE(Files().empty());
  EXPECT_TRUE(world_.LogLines().empty());
}

TEST_F(SaveFixture, LoadWithoutASaveFileChangesAndLogsNothing) {
  Probe p;
  p.SetName("Coins");
  p.Initialize("Coins");
  EXPECT_EQ(ReadValue(p), std::nullopt);
  EXPECT_TRUE(world_.LogLines().empty());
  EXPECT_TRUE(Files().empty());
}

TEST_F(SaveFixture, ASaveLeavesOneOwnerOnlyFileAndALoadReadsItBack) {
  Probe p;
  p.SetName("Coins");
  p.Initialize("Coins");
  // The file name is the encrypted asset name, so it depends on both the name given to Initialize
  // and the pass phrase.
  const std::string name = hopfill::TextEncryption::Encrypt("Coins", save_test::kPass);
  EXPECT_EQ(p.FilePath(), dir_ + "/" + name);
  EXPECT_EQ(p.TempFilePath(), dir_ + "/temp" + name);

  WriteValue(p, 42);
  EXPECT_EQ(Files(), std::vector<std::string>{name});
  EXPECT_EQ(fs::file_size(p.FilePath()), 96u);
  EXPECT_EQ(save_test::Mode(p.FilePath()), 0600u);
  EXPECT_EQ(world_.CountLog("Saving.."), 1);

  EXPECT_EQ(ReadValue(p), 42);
  EXPECT_EQ(world_.CountLog("Loading..."), 1);
  EXPECT_EQ(Files(), std::vector<std::string>{name});
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(SaveFixture, TheFirstSaveMakesTheFolder) {
  // Two levels are missing here, so the save has to create nested folders, not just the last one.
  engine::Paths::SetPersistentDataDir(dir_ + "/not/yet");
  Probe p;
  p.Initialize("Coins");
  WriteValue(p, 8);
  EXPECT_EQ(ReadValue(p), 8);
  EXPECT_EQ(save_test::FilesIn(dir_ + "/not/yet").size(), 1u);
}

TEST_F(SaveFixture, TheContainerHoldsThePayloadAsWritten) {
  Probe p;
  p.Initialize("Coins");
  WriteValue(p, -2);
  // The plain text goes beside the save folder, not into it: for a folder /x/abc the path resolves
  // to /x/plain-abc. Removing the save folder would not take it away, hence the explicit remove
  // below.
  const std::string out = dir_ + "/../plain-" + fs::path(dir_).filename().string();
  hopfill::Encryption::DecryptFile(p.FilePath(), out, save_test::kPass);
  // -2 is 0xFFFFFFFE in 32 bits, and the lowest byte is stored first, which gives FE FF FF FF with
  // no header or length before it.
  EXPECT_EQ(save_test::ReadAll(out), (Bytes{0xFE, 0xFF, 0xFF, 0xFF}));
  fs::remove(out);
}

TEST_F(SaveFixture, DamagedContentIsDeletedWithAWarningAndNothingIsApplied) {
  Probe p;
  p.SetName("Coins");
  p.Initialize("Coins");
  WriteValue(p, 7);
  const Bytes good = save_test::ReadAll(p.FilePath());

  // A verified container whose payload is too short for a 32-bit value.
  Bytes shortPayload;
  {
    const std::string plain = dir_ + "/../short-" + fs::path(dir_).filename().string();
    save_test::WriteAll(plain, Bytes{1, 2});
    hopfill::Encryption::EncryptFile(plain, plain + ".c", save_test::kPass);
    shortPayload = save_test::ReadAll(plain + ".c");
    fs::remove(plain);
    fs::remove(plain + ".c");
  }
  Bytes flipped = good;
  // Flips a single bit and keeps the length, so a size check cannot notice it and only a check of
  // the content can.
  flipped[50] ^= 0x10;
  struct Case {
    const char* what;
    Bytes content;
    std::string error;  // "" when any error text will do
  };
  // A stored 32-bit value makes a 96-byte container. Cutting 16 bytes leaves 80, still whole
  // 16-byte blocks, so the size error is expected; cutting 5 leaves 91, which ends inside a block.
  const Case cases[] = {
      {"other bytes", save_test::Pattern(96), "File destroyed"},
      {"a changed payload byte", flipped, "File destroyed"},
      {"cut short by a block", Bytes(good.begin(), good.end() - 16), "File size mismatch"},
      {"cut inside a block", Bytes(good.begin(), good.end() - 5), ""},
      {"empty", Bytes{}, ""},
      {"a payload too short", shortPayload, "Unable to read beyond the end of the stream."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case expects exactly one warning, so those of the case before must be gone.
    engine::Log::Clear();
    save_test::WriteAll(p.FilePath(), c.content);
    bool applied = false;
    p.Load([&](hopfill::BinaryReader& r) {
      (void)r.ReadInt32();
      // Set only after the read, so a read that throws inside the callback leaves it false. The
      // short payload gets as far as this callback and fails there.
      applied = true;
    });
    EXPECT_FALSE(applied);
    EXPECT_FALSE(fs::exists(p.FilePath()));
    EXPECT_FALSE(fs::exists(p.TempFilePath()));
    const auto warnings = Warnings();
    ASSERT_EQ(warnings.size(), 1u);
    const std::string head = kWarning + "Coins. File is deleted.\nError: ";
    EXPECT_EQ(warnings[0].substr(0, head.size()), head);
    if (!c.error.empty()) {
      EXPECT_EQ(warnings[0], head + c.error);
    }
    // This line is logged once by a load that succeeds, and a failed load must not claim it.
    EXPECT_EQ(world_.CountLog("Loading..."), 0);
  }
}

// Counterpart to the damaged content above: what cannot be read as a save file at all is left in
// place, and the warning has to say so.
TEST_F(SaveFixture, AFileThatCannotBeReadIsKept) {
  Probe p;
  p.SetName("Coins");
  p.Initialize("Coins");
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"a folder", [](const std::string& path) { fs::create_directory(path); }},
      // Opening it would wait for a writer for ever.
      {"a named pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      // Not a missing save: what it named is gone.
      {"a link to a file that does not exist",
       [](const std::string& path) { fs::create_symlink(path + "-gone", path); }},
      {"a file larger than any save",
       [](const std::string& path) {
         save_test::WriteAll(path, {});
         // One 16-byte block more than the container of the largest payload a load accepts.
         // Setting the length avoids writing that many bytes.
         fs::resize_file(path, hopfill::Encryption::ContainerSize(Probe::kMaxLoadedPayload) + 16);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Log::Clear();
    c.make(p.FilePath());
    EXPECT_EQ(ReadValue(p), std::nullopt);
    // A plain exists() follows links and would report the dangling one as absent; symlink_status
    // looks at the entry itself.
    EXPECT_TRUE(fs::exists(fs::symlink_status(p.FilePath())));
    EXPECT_FALSE(fs::exists(p.TempFilePath()));
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_NE(Warnings()[0].find("Coins"), std::string::npos);
    EXPECT_NE(Warnings()[0].find("kept"), std::string::npos);
    fs::remove(p.FilePath());
  }
}

TEST_F(SaveFixture, LeftoversOfAnInterruptedRunGoAtInitializeOnlyUnderTheFolderLock) {
  const std::string name = hopfill::Saveable::FileNameFor("Coins");
  const std::vector<std::string> others = {name + ".part-longer1", "notes.txt"};
  for (const bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "locked" : "not locked");
    save_test::WriteAll(dir_ + "/temp" + name, Bytes{1, 2, 3, 4});
    save_test::WriteAll(dir_ + "/" + name + ".part-a1B2c3", Bytes(96, 1));
    // The suffix has seven characters where the removable side file has six, so a cleanup matching
    // on the prefix alone would wrongly delete it.
    save_test::WriteAll(dir_ + "/" + name + ".part-longer1", Bytes(1, 1));  // not ours
    save_test::WriteAll(dir_ + "/notes.txt", Bytes(1, 1));
    // Declared outside the if so that the lock is still held when Initialize runs, and released at
    // the end of each round.
    std::optional<hopfill::SaveFolderLock> lock;
    if (locked) lock.emplace(hopfill::SaveFolderLock::Acquire(dir_, std::chrono::milliseconds(0)));
    Probe p;
    p.Initialize("Coins");
    std::vector<std::string> expected = others;
    if (!locked) {
      // Without the lock they may be another run's save in progress.
      expected = {name + ".part-a1B2c3", name + ".part-longer1", "notes.txt", "temp" + name};
    }
    EXPECT_EQ(Files(), expected);
    EXPECT_TRUE(Warnings().empty());
  }
}

TEST_F(SaveFixture, ACleanupThatFailsIsAWarning) {
  const std::string name = hopfill::Saveable::FileNameFor("Coins");
  // Folders where the leftovers would be: unlink refuses them, even to root.
  fs::create_directory(dir_ + "/temp" + name);
  fs::create_directory(dir_ + "/" + name + ".part-Zz9Zz9");
  const auto lock = hopfill::SaveFolderLock::Acquire(dir_, std::chrono::milliseconds(0));
  // Without the lock the cleanup is skipped, and the missing warnings below would point to the
  // wrong cause.
  ASSERT_TRUE(lock.Held());
  Probe p;
  p.SetName("Coins");
  p.Initialize("Coins");
  const auto warnings = Warnings();
  ASSERT_EQ(warnings.size(), 2u);
  // rfind with position 0 can only match at the start, so this tests for a prefix and leaves the
  // system's error text after it open.
  EXPECT_EQ(warnings[0].rfind("The stale temporary file " + dir_ + "/temp" + name, 0), 0u);
  EXPECT_EQ(warnings[1].rfind("The stale side file " + dir_ + "/" + name + ".part-Zz9Zz9", 0), 0u);
  // Only the folder blocking the temporary path is cleared. The one with the side file's name
  // stays, and a save must work in spite of it.
  fs::remove(dir_ + "/temp" + name);
  WriteValue(p, 6);
  EXPECT_EQ(ReadValue(p), 6);
}

TEST_F(SaveFixture, ALoadWritesNothingSoAFullDiskStillLoads) {
  Probe p;
  p.Initialize("Coins");
  WriteValue(p, 77);
  // The limit applies to a whole process and cannot be raised again without privilege once the
  // hard value is 0, so a child takes it and the test runner stays unaffected.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Not one byte may be written: a load that needs a temporary file fails here.
    ::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limit are both 0. With SIGXFSZ ignored, a write that would grow a file fails
    // with an error instead of killing the child.
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_FSIZE, &none);
    engine::Log::Clear();
    Probe q;
    q.SetName("Coins");
    q.Initialize("Coins");
    // A failed expectation in the child would not reach the parent, so the result travels as the
    // exit status. _exit also keeps the child from running the fixture's teardown on the folder
    // the parent still uses.
    const auto got = ReadValue(q);
    ::_exit(got == 77 && Warnings().empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not load under a file-size limit of 0";
  EXPECT_EQ(Files(), std::vector<std::string>{hopfill::Saveable::FileNameFor("Coins")});
}

TEST_F(SaveFixture, AStaleTemporaryFileDoesNotStopASave) {
  Probe p;
  p.Initialize("Coins");
  // Written after Initialize, so no cleanup at startup can have removed it, and longer than the
  // 96-byte container, so bytes left over from it would show.
  save_test::WriteAll(p.TempFilePath(), Bytes(1000, 9));
  WriteValue(p, 5);
  EXPECT_EQ(ReadValue(p), 5);
  EXPECT_FALSE(fs::exists(p.TempFilePath()));
}

TEST_F(SaveFixture, AFailingWriteCallbackReachesTheCallerAndLeavesNoTemporaryFile) {
  Probe p;
  p.Initialize("Coins");
  WriteValue(p, 3);
  EXPECT_THROW(p.Save([](hopfill::BinaryWriter&) { throw std::logic_error("boom"); }),
               std::logic_error);
  EXPECT_FALSE(fs::exists(p.TempFilePath()));
  // The earlier value survives, which shows that a failed save does not touch the stored file.
  EXPECT_EQ(ReadValue(p), 3);
}

TEST_F(SaveFixture, RemovedFileThenLoadKeepsValuesAndSaveWritesAFreshOne) {
  Probe p;
  p.Initialize("Coins");
  WriteValue(p, 11);
  p.RemoveStoredFile();
  EXPECT_TRUE(Files().empty());
  EXPECT_EQ(ReadValue(p), std::nullopt);
  WriteValue(p, 12);
  EXPECT_EQ(ReadValue(p), 12);
}

TEST_F(SaveFixture, AssetsWithOneNameShareOneFile) {
  Probe a, b;
  a.Initialize("Same");
  b.Initialize("Same");
  WriteValue(a, 1);
  WriteValue(b, 2);
  // The first object reads what the second one wrote: the file is shared by name, and the last
  // save wins.
  EXPECT_EQ(ReadValue(a), 2);
  EXPECT_EQ(Files().size(), 1u);
}

TEST_F(SaveFixture, AnotherPassPhraseFindsNoOldFiles) {
  hopfill::Resource r;
  r.SetName("Coins");
  r.OnEnable();
  r.SetAmount(9);
  // The first resource has to be stored before this call, because the pass phrase is part of how
  // file names are derived and later lookups go to another path.
  hopfill::Saveable::SetPassword("A different pass phrase of forty-four chars!");
  hopfill::Resource fresh;
  fresh.SetName("Coins");
  fresh.OnEnable();
  EXPECT_EQ(fresh.Amount(), 0);
  EXPECT_TRUE(Warnings().empty());
  EXPECT_EQ(Files().size(), 1u);  // the old file stays; it is just not found
}

// ---- the pass phrase setting --------------------------------------------------------------------

class PassPhraseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied before unsetenv, which may invalidate the pointer getenv returned.
    if (const char* v = std::getenv(hopfill::kPassPhraseEnv)) saved_ = v;
    ::unsetenv(hopfill::kPassPhraseEnv);
    dir_ = testing_world::MakeTempDir("hopfill-pass");
    fs::create_directories(dir_ + "/save");
  }
  void TearDown() override {
    // An empty optional means the variable was not set at all, which differs from set to an empty
    // string, so it is removed again rather than set to "".
    if (saved_) ::setenv(hopfill::kPassPhraseEnv, saved_->c_str(), 1);
    else ::unsetenv(hopfill::kPassPhraseEnv);
    fs::remove_all(dir_);
  }
  void WriteSetting(const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next read. Opening also truncates, so each call replaces the setting.
    std::ofstream(dir_ + "/" + hopfill::kPassPhraseFile) << text;
  }
  // An empty result means no PassPhraseError was thrown; other exception types pass through and
  // fail the test.
  std::string ErrorOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const hopfill::PassPhraseError& e) {
      return e.what();
    }
    return "";
  }
  std::optional<std::string> saved_;
  std::string dir_;
};

TEST_F(PassPhraseTest, OnlyFortyFourPrintableAsciiCharactersPass) {
  struct Case {
    std::string value;
    bool ok;
  };
  // The accepted range runs from space to "~": the second value contains both ends, while tab and
  // 0x7F lie just outside. The last one has the right byte count, so only the character check can
  // refuse it.
  const Case cases[] = {
      {std::string(44, 'a'), true},
      {" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJ~", true},
      {std::string(43, 'a'), false},
      {std::string(45, 'a'), false},
      {"", false},
      {std::string(43, 'a') + "\t", false},
      {std::string(43, 'a') + "\x7F", false},
      {std::string(42, 'a') + "\xC3\xA9", false},  // 44 bytes, 43 characters, not ASCII
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string error = ErrorOf([&] { hopfill::CheckPassPhrase(c.value, "here"); });
    EXPECT_EQ(error.empty(), c.ok) << error;
    if (!c.ok) {
      EXPECT_NE(error.find("here"), std::string::npos);
      // Searching for an empty string always succeeds at position 0, so the leak check would fail
      // for the empty value. Comparing just 20 characters also catches a message that quotes part
      // of the value.
      if (!c.value.empty()) {
        EXPECT_EQ(error.find(c.value.substr(0, 20)), std::string::npos) << "the value leaked";
      }
    }
  }
}

TEST_F(PassPhraseTest, TheEnvironmentWinsOverTheShippedFile) {
  WriteSetting(R"({"savePassPhrase": ")" + std::string(44, 'f') + R"("})");
  EXPECT_EQ(hopfill::ReadPassPhrase(dir_), std::string(44, 'f'));
  ::setenv(hopfill::kPassPhraseEnv, std::string(44, 'e').c_str(), 1);
  EXPECT_EQ(hopfill::ReadPassPhrase(dir_), std::string(44, 'e'));
  ::setenv(hopfill::kPassPhraseEnv, "too short", 1);
  // The file still holds a valid phrase here, so a bad environment value must be an error and not
  // a silent fallback to the file.
  EXPECT_NE(ErrorOf([&] { (void)hopfill::ReadPassPhrase(dir_); }).find(hopfill::kPassPhraseEnv),
            std::string::npos);
}

TEST_F(PassPhraseTest, AWrongSettingFileStopsWithItsName) {
  const std::string file = dir_ + "/" + hopfill::kPassPhraseFile;
  // Each text gets one step further than the one before: no JSON, no object, no such key, wrong
  // type, wrong length.
  const char* const texts[] = {"not json", "[1, 2]", R"({"other": "x"})", R"({"savePassPhrase": 5})",
                               R"({"savePassPhrase": "short"})"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    WriteSetting(text);
    EXPECT_NE(ErrorOf([&] { (void)hopfill::ReadPassPhrase(dir_); }).find(file), std::string::npos);
  }
  fs::remove(file);
  // A missing file must be reported by path as well, not treated as an empty setting.
  EXPECT_NE(ErrorOf([&] { (void)hopfill::ReadPassPhrase(dir_); }).find(file), std::string::npos);
}

TEST_F(PassPhraseTest, TheShippedSettingIsValid) {
  // SetUp has cleared the environment variable, so the value can only come from the data folder.
  EXPECT_EQ(hopfill::ReadPassPhrase(save_test::SourceDir() + "/data").size(), 44u);
}

}  // namespace
