/*
 * Checks which folders engine::Paths chooses for saves, config and data, and how EnsureDir and
 * WriteFileAtomically behave on a real file system. Overrides and environment variables belong to
 * the whole process, so the fixture clears the overrides around each test and EnvVar puts the
 * variables back. File tests work in a temporary folder that is removed afterwards, and use POSIX
 * calls to look at permissions, pipes and devices that the content alone would not show.
 */
#include "engine/io/paths.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/log.hpp"
#include "tests/common/test_world.hpp"

namespace {

namespace fs = std::filesystem;

/// Sets (or unsets) an environment variable for one test and puts the old value back.
class EnvVar {
 public:
  // Copies the old value before changing anything, because setenv and unsetenv may invalidate the
  // pointer that getenv returned. A nullopt value unsets the variable, while an empty string
  // leaves it set but empty.
  EnvVar(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  // Also runs when an ASSERT leaves the test early, so a failure does not spill its variables into
  // later tests.
  ~EnvVar() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, perhaps over a newer value.
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive this object; the tests pass string
  // literals.
  const char* name_;
  // Without a value when the variable was not set at all, which the destructor must tell apart
  // from set but empty.
  std::optional<std::string> old_;
};

enum class Which { Save, Config };

// One row of the precedence table. nullopt leaves a source out, while an empty string does set it,
// and the rows expect that to count as unset.
struct PrecedenceCase {
  const char* name;
  Which which;
  std::optional<std::string> flag;
  std::optional<std::string> gameVariable;  // HOPFILL_SAVE_DIR / HOPFILL_CONFIG_DIR
  std::optional<std::string> xdg;           // XDG_DATA_HOME / XDG_CONFIG_HOME
  std::string expected;                     // "$HOME" stands for the fake home
};

// home_ stands in for the user's home in the precedence test and is scratch space in the file
// tests.
class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Paths::ResetOverrides();
    home_ = testing_world::MakeTempDir("hopfill-paths");
  }
  void TearDown() override {
    engine::Paths::ResetOverrides();
    fs::remove_all(home_);
  }
  std::string home_;
};

TEST_F(PathsTest, FlagBeatsVariableBeatsXdgBeatsHome) {
  // The flag and the game's own variable are used as they stand, while the XDG and home folders
  // get a hopfill folder below them.
  const PrecedenceCase cases[] = {
      {"flag over all", Which::Save, "/f/save", "/v/save", "/x/data", "/f/save"},
      {"variable over xdg", Which::Save, std::nullopt, "/v/save", "/x/data", "/v/save"},
      {"xdg data home", Which::Save, std::nullopt, std::nullopt, "/x/data", "/x/data/hopfill"},
      {"home fallback", Which::Save, std::nullopt, std::nullopt, std::nullopt,
       "$HOME/.local/share/hopfill"},
      {"relative xdg is ignored", Which::Save, std::nullopt, std::nullopt, "rel/data",
       "$HOME/.local/share/hopfill"},
      {"empty xdg is unset", Which::Save, std::nullopt, std::nullopt, "",
       "$HOME/.local/share/hopfill"},
      {"empty variable is unset", Which::Save, std::nullopt, "", "/x/data", "/x/data/hopfill"},
      {"empty flag is unset", Which::Save, "", "/v/save", std::nullopt, "/v/save"},
      {"config flag", Which::Config, "/f/cfg", "/v/cfg", "/x/cfg", "/f/cfg"},
      {"config variable", Which::Config, std::nullopt, "/v/cfg", "/x/cfg", "/v/cfg"},
      {"xdg config home", Which::Config, std::nullopt, std::nullopt, "/x/cfg", "/x/cfg/hopfill"},
      {"config home fallback", Which::Config, std::nullopt, std::nullopt, std::nullopt,
       "$HOME/.config/hopfill"},
  };
  for (const PrecedenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // An override outlives its round of the loop, so a flag set by an earlier row would otherwise
    // win here too.
    engine::Paths::ResetOverrides();
    const bool save = c.which == Which::Save;
    // These three last until the end of the round, past the lookup below, and are then undone in
    // reverse order. Setting HOME keeps the fallback rows independent of who runs the tests.
    const EnvVar home("HOME", home_);
    const EnvVar game(save ? "HOPFILL_SAVE_DIR" : "HOPFILL_CONFIG_DIR", c.gameVariable);
    const EnvVar xdg(save ? "XDG_DATA_HOME" : "XDG_CONFIG_HOME", c.xdg);
    // An empty flag is still passed to the setter, since the row for it checks that the lookup
    // then falls through to the variable.
    if (c.flag) {
      if (save) {
        engine::Paths::SetPersistentDataDir(*c.flag);
      } else {
        engine::Paths::SetConfigDir(*c.flag);
      }
    }
    std::string expected = c.expected;
    // rfind from position 0 tests for a prefix, and substr(5) skips the five characters of $HOME.
    // With home_ as /tmp/h, "$HOME/.config/hopfill" becomes "/tmp/h/.config/hopfill".
    if (expected.rfind("$HOME", 0) == 0) expected = home_ + expected.substr(5);
    EXPECT_EQ(save ? engine::Paths::PersistentDataDir() : engine::Paths::ConfigDir(), expected);
  }
}

TEST_F(PathsTest, DataFolderComesFromFlagThenVariableThenTheTree) {
  {
    // Unset, so that a value from the shell that runs the tests cannot decide the result.
    const EnvVar var("HOPFILL_DATA_DIR", std::nullopt);
    // The test executable lives under build/, inside the repository, whose data/ is found by
    // walking up.
    const fs::path found = engine::Paths::DataDir();
    EXPECT_EQ(found.filename(), "data");
    EXPECT_TRUE(fs::is_directory(found));
    // equivalent compares the folders themselves and not their spelling, so a path through a link
    // or with extra dots still matches.
    EXPECT_TRUE(fs::equivalent(found, fs::path(testing_world::SourceDir()) / "data"));
  }
  {
    const EnvVar var("HOPFILL_DATA_DIR", "/v/data");
    EXPECT_EQ(engine::Paths::DataDir(), "/v/data");
    engine::Paths::SetDataDir("/f/data");
    EXPECT_EQ(engine::Paths::DataDir(), "/f/data");
    // Clearing the flag must bring the variable back into force: the flag hides it but does not
    // replace it.
    engine::Paths::ResetOverrides();
    EXPECT_EQ(engine::Paths::DataDir(), "/v/data");
  }
}

TEST_F(PathsTest, EnsureDirMakesPrivateFoldersAndReportsWhatIsInTheWay) {
  const std::string nested = home_ + "/a/b/c";
  ASSERT_TRUE(engine::Paths::EnsureDir(nested));
  EXPECT_TRUE(fs::is_directory(nested));
  struct stat st {};
  ASSERT_EQ(::stat(nested.c_str(), &st), 0);
  // The mask drops the file type bits of st_mode and leaves the permissions; 0700 gives access to
  // the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(engine::Paths::EnsureDir(nested)) << "an existing folder is fine";
  EXPECT_TRUE(engine::Paths::EnsureDir(nested + "/")) << "a trailing slash is fine";

  std::ofstream(home_ + "/file") << "x";
  // Emptied so that the lines checked below come from the two failing calls.
  engine::Log::Clear();
  // Here a plain file stands where a parent folder is needed; in the next call it stands at the
  // wanted path itself.
  EXPECT_FALSE(engine::Paths::EnsureDir(home_ + "/file/sub"));
  EXPECT_FALSE(engine::Paths::EnsureDir(home_ + "/file"));
  ASSERT_FALSE(engine::Log::Lines().empty());
  EXPECT_EQ(engine::Log::Lines().back().level, engine::LogLevel::Error);
  EXPECT_NE(engine::Log::Lines().back().text.find(home_ + "/file"), std::string::npos);
}

TEST_F(PathsTest, AtomicWriteReplacesWholeAndLeavesNoSideFiles) {
  const std::string path = home_ + "/out.json";
  std::string error;
  ASSERT_TRUE(engine::WriteFileAtomically(path, "first", error)) << error;
  ASSERT_TRUE(engine::WriteFileAtomically(path, "second, longer", error)) << error;
  std::ifstream in(path);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "second, longer");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // out.json should be the only entry, so a leftover side file would make this 2.
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(home_)) ++files;
  EXPECT_EQ(files, 1) << "a side file was left behind";

  // A target that cannot be replaced (a folder) fails, says which file, and leaves no side file.
  fs::create_directory(home_ + "/dir");
  EXPECT_FALSE(engine::WriteFileAtomically(home_ + "/dir", "x", error));
  EXPECT_NE(error.find(home_ + "/dir"), std::string::npos) << error;
  // The parent folder does not exist, and the write is expected to fail rather than create it.
  EXPECT_FALSE(engine::WriteFileAtomically(home_ + "/missing/out", "x", error));
  EXPECT_NE(error.find(home_ + "/missing/out"), std::string::npos) << error;
  files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(home_)) ++files;
  // out.json and dir: neither failed write added an entry.
  EXPECT_EQ(files, 2);
}

// Reads to the end of the file. On a pipe it blocks until a writer has opened and closed it, and a
// file that cannot be opened gives an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {(std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()};
}

TEST_F(PathsTest, AtomicWriteReplacesTheFileALinkNamesAndKeepsTheLink) {
  // A link relative to its own folder, an absolute one, and a chain of two; the last names a
  // file that does not exist yet.
  fs::create_directory(home_ + "/real");
  fs::create_directory(home_ + "/links");
  std::ofstream(home_ + "/real/a.json") << "old a";
  std::ofstream(home_ + "/real/b.json") << "old b";
  fs::create_symlink("../real/a.json", home_ + "/links/rel");
  fs::create_symlink(home_ + "/real/b.json", home_ + "/links/abs");
  // A link may be made before its target exists, so chain can name rel2 one line early, and rel2
  // can name a file that only the write below creates.
  fs::create_symlink("rel2", home_ + "/links/chain");
  fs::create_symlink("../real/new.json", home_ + "/links/rel2");
  const struct {
    std::string link, target;
  } cases[] = {{"links/rel", "real/a.json"},
               {"links/abs", "real/b.json"},
               {"links/chain", "real/new.json"}};
  for (const auto& c : cases) {
    std::string error;
    ASSERT_TRUE(engine::WriteFileAtomically(home_ + "/" + c.link, "new " + c.link, error)) << error;
    // is_symlink looks at the path itself without following it. Renaming a side file over the link
    // would leave a plain file here and the old content in the target.
    EXPECT_TRUE(fs::is_symlink(home_ + "/" + c.link)) << c.link << " was replaced by a copy";
    EXPECT_EQ(Slurp(home_ + "/" + c.target), "new " + c.link);
  }
  // The middle link of the chain has to survive as well, not just the one that was named.
  EXPECT_TRUE(fs::is_symlink(home_ + "/links/rel2"));
  // Side files went beside the target and are gone.
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(home_ + "/real")) ++files;
  // a.json, b.json and new.json, the last made by the write through chain.
  EXPECT_EQ(files, 3);

  // A loop is refused, naming the path.
  fs::create_symlink("loop2", home_ + "/links/loop1");
  // loop1 leads to loop2 and back, so following the links never arrives at a file and the write
  // has to give up.
  fs::create_symlink("loop1", home_ + "/links/loop2");
  std::string error;
  EXPECT_FALSE(engine::WriteFileAtomically(home_ + "/links/loop1", "x", error));
  EXPECT_NE(error.find("links/loop1"), std::string::npos) << error;
}

TEST_F(PathsTest, AtomicWriteWritesIntoAPipeAndStandardOutputAndRefusesAFolder) {
  const std::string fifo = home_ + "/pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  // Opening a pipe normally blocks until its other end is opened too, so the reader needs a thread
  // of its own. got may be looked at only after the join.
  std::thread reader([&] { got = Slurp(fifo); });
  std::string error;
  EXPECT_TRUE(engine::WriteFileAtomically(fifo, "through the pipe", error)) << error;
  reader.join();
  EXPECT_EQ(got, "through the pipe");
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe was replaced by a file";

  // "-" is standard output: send it to a file for the length of the write.
  const std::string captured = home_ + "/stdout";
  // Pushes out what is already buffered, so that it does not end up in the captured file.
  std::fflush(stdout);
  // Keeps the real standard output open while its descriptor points at the file, so that it can be
  // put back afterwards.
  const int saved = ::dup(STDOUT_FILENO);
  const int fd = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ::dup2(fd, STDOUT_FILENO);
  // The result is only stored here: a failed EXPECT would print its message into the captured
  // file.
  const bool ok = engine::WriteFileAtomically("-", "to standard output\n", error);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  ::close(fd);
  EXPECT_TRUE(ok) << error;
  EXPECT_EQ(Slurp(captured), "to standard output\n");
  // A relative path, so this looks in the working directory, where a "-" taken as a file name
  // would have landed.
  EXPECT_FALSE(fs::exists("-")) << "a file named - was made";

  fs::create_directory(home_ + "/folder");
  EXPECT_FALSE(engine::WriteFileAtomically(home_ + "/folder", "x", error));
  EXPECT_NE(error.find(home_ + "/folder: it is a folder"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(home_ + "/folder"));
}

TEST_F(PathsTest, AtomicWriteWritesIntoACharacterDeviceWithoutReplacingIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
  // A null device of our own, in our own folder: the same major and minor as /dev/null.
  const std::string node = home_ + "/null";
  if (::mknod(node.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
    GTEST_SKIP() << "this machine does not let even root make device nodes";
  }
  std::string error;
  EXPECT_TRUE(engine::WriteFileAtomically(node, "gone", error)) << error;
  struct stat st {};
  ASSERT_EQ(::lstat(node.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device node was replaced by a file";
  // A null device reads as empty whatever was written to it; a regular file in its place would
  // hold "gone".
  EXPECT_EQ(Slurp(node), "");
  // Through a link too.
  fs::create_symlink("null", home_ + "/to-null");
  EXPECT_TRUE(engine::WriteFileAtomically(home_ + "/to-null", "gone", error)) << error;
  // Looks at the node and not at the link, to show that the device behind the link is still a
  // device.
  ASSERT_EQ(::lstat(node.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

}  // namespace
