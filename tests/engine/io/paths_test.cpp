#include "engine/io/paths.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/core/log.hpp"
#include "tests/common/test_world.hpp"

namespace {

namespace fs = std::filesystem;

/// Sets (or unsets) an environment variable for one test and puts the old value back.
class EnvVar {
 public:
  EnvVar(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~EnvVar() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

enum class Which { Save, Config };

struct PrecedenceCase {
  const char* name;
  Which which;
  std::optional<std::string> flag;
  std::optional<std::string> gameVariable;  // HOPFILL_SAVE_DIR / HOPFILL_CONFIG_DIR
  std::optional<std::string> xdg;           // XDG_DATA_HOME / XDG_CONFIG_HOME
  std::string expected;                     // "$HOME" stands for the fake home
};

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
    engine::Paths::ResetOverrides();
    const bool save = c.which == Which::Save;
    const EnvVar home("HOME", home_);
    const EnvVar game(save ? "HOPFILL_SAVE_DIR" : "HOPFILL_CONFIG_DIR", c.gameVariable);
    const EnvVar xdg(save ? "XDG_DATA_HOME" : "XDG_CONFIG_HOME", c.xdg);
    if (c.flag) {
      if (save) {
        engine::Paths::SetPersistentDataDir(*c.flag);
      } else {
        engine::Paths::SetConfigDir(*c.flag);
      }
    }
    std::string expected = c.expected;
    if (expected.rfind("$HOME", 0) == 0) expected = home_ + expected.substr(5);
    EXPECT_EQ(save ? engine::Paths::PersistentDataDir() : engine::Paths::ConfigDir(), expected);
  }
}

TEST_F(PathsTest, DataFolderComesFromFlagThenVariableThenTheTree) {
  {
    const EnvVar var("HOPFILL_DATA_DIR", std::nullopt);
    // The test executable lives under build/, inside the repository, whose data/ is found by
    // walking up.
    const fs::path found = engine::Paths::DataDir();
    EXPECT_EQ(found.filename(), "data");
    EXPECT_TRUE(fs::is_directory(found));
    EXPECT_TRUE(fs::equivalent(found, fs::path(testing_world::SourceDir()) / "data"));
  }
  {
    const EnvVar var("HOPFILL_DATA_DIR", "/v/data");
    EXPECT_EQ(engine::Paths::DataDir(), "/v/data");
    engine::Paths::SetDataDir("/f/data");
    EXPECT_EQ(engine::Paths::DataDir(), "/f/data");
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
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(engine::Paths::EnsureDir(nested)) << "an existing folder is fine";
  EXPECT_TRUE(engine::Paths::EnsureDir(nested + "/")) << "a trailing slash is fine";

  std::ofstream(home_ + "/file") << "x";
  engine::Log::Clear();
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
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(home_)) ++files;
  EXPECT_EQ(files, 1) << "a side file was left behind";

  // A target that cannot be replaced (a folder) fails, says which file, and leaves no side file.
  fs::create_directory(home_ + "/dir");
  EXPECT_FALSE(engine::WriteFileAtomically(home_ + "/dir", "x", error));
  EXPECT_NE(error.find(home_ + "/dir"), std::string::npos) << error;
  EXPECT_FALSE(engine::WriteFileAtomically(home_ + "/missing/out", "x", error));
  EXPECT_NE(error.find(home_ + "/missing/out"), std::string::npos) << error;
  files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(home_)) ++files;
  EXPECT_EQ(files, 2);
}

}  // namespace
