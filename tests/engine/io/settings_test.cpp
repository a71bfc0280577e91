/*
 * Tests the stored player settings: their values, the file they are kept in, and what happens when
 * that file is damaged, unreadable or cannot be written. Settings is shared by the whole process,
 * so the fixture points it at a temporary folder and drops its values around each test. Reload
 * stands in for a restart; the file is read on the first access after it, not by Reload itself, so
 * a test may write a file or clear the log in between. Warnings and errors are checked through the
 * engine's log.
 */
#include "engine/io/settings.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.hpp"
#include "engine/io/paths.hpp"
#include "tests/common/test_world.hpp"

namespace {

namespace fs = std::filesystem;
using engine::Settings;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the text is in the file before the
// caller goes on. Folders are not created; callers do that first.
void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Looks only at lines since the last Log::Clear, and both level and text must match on the same
// line.
bool Logged(engine::LogLevel level, const std::string& part) {
  for (const engine::LogLine& l : engine::Log::Lines()) {
    if (l.level == level && l.text.find(part) != std::string::npos) return true;
  }
  return false;
}

class SettingsTest : public ::testing::Test {
 protected:
  // The folder is redirected before Reload so that the next read uses it. dir_ is only named here,
  // not created, so a first save has to make both of its levels. Clearing the log last drops lines
  // from the setup.
  void SetUp() override {
    root_ = testing_world::MakeTempDir("hopfill-settings");
    dir_ = root_ + "/config/hopfill";
    engine::Paths::SetConfigDir(dir_);
    Settings::Reload();
    engine::Log::Clear();
  }
  // Forgets this test's values before the real paths return, so they cannot show up in a later
  // test.
  void TearDown() override {
    Settings::Reload();
    engine::Paths::ResetOverrides();
    fs::remove_all(root_);
  }
  [[nodiscard]] std::string File() const { return dir_ + "/settings.json"; }

  std::string root_;
  std::string dir_;
};

TEST_F(SettingsTest, ValuesSurviveARestart) {
  EXPECT_FALSE(Settings::HasKey("CurrentLevel"));
  EXPECT_EQ(Settings::GetInt("CurrentLevel", 1), 1);
  Settings::SetInt("CurrentLevel", 7);
  // The lowest int is written as a subtraction because 2147483648 alone does not fit an int.
  Settings::SetInt("Lowest", -2147483647 - 1);
  // A non-ASCII letter, quotes and a line break check that the text is escaped on saving and
  // restored on reading.
  Settings::SetString("Name", "tïle \"one\"\n");
  ASSERT_TRUE(Settings::Save());

  Settings::Reload();
  EXPECT_EQ(Settings::GetInt("CurrentLevel", 1), 7);
  EXPECT_EQ(Settings::GetInt("Lowest"), -2147483647 - 1);
  EXPECT_EQ(Settings::GetString("Name"), "tïle \"one\"\n");
  const std::map<std::string, std::string> expected = {
      {"CurrentLevel", "7"}, {"Lowest", "-2147483648"}, {"Name", "tïle \"one\"\n"}};
  // All() gives integers as text too, so 7 appears as "7".
  EXPECT_EQ(Settings::All(), expected);

  // Only the owner may read what the player stored.
  struct stat st {};
  ASSERT_EQ(::stat(File().c_str(), &st), 0);
  // The mask leaves just the permission bits, without the file type that st_mode also holds.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++entries;
  EXPECT_EQ(entries, 1) << "the side file should have been renamed away";
  EXPECT_TRUE(engine::Log::Lines().empty());
}

TEST_F(SettingsTest, UnsavedChangesAreGoneAfterARestartAndDeletesAreSaved) {
  Settings::SetInt("a", 1);
  Settings::SetInt("b", 2);
  ASSERT_TRUE(Settings::Save());
  Settings::SetInt("a", 100);
  Settings::Reload();
  // 100 was set but not saved, so the saved 1 comes back.
  EXPECT_EQ(Settings::GetInt("a"), 1);

  Settings::DeleteKey("a");
  Settings::DeleteKey("never-there");
  EXPECT_FALSE(Settings::HasKey("a"));
  EXPECT_TRUE(Settings::HasKey("b"));
  ASSERT_TRUE(Settings::Save());
  Settings::Reload();
  EXPECT_FALSE(Settings::HasKey("a"));
  EXPECT_EQ(Settings::GetInt("b"), 2);

  // Deleting everything also needs a save before it lasts past a reload.
  Settings::DeleteAll();
  ASSERT_TRUE(Settings::Save());
  Settings::Reload();
  EXPECT_TRUE(Settings::All().empty());
}

TEST_F(SettingsTest, AKeyHoldsOneKindOfValue) {
  Settings::SetString("k", "12");
  EXPECT_TRUE(Settings::HasKey("k"));
  // "12" is not parsed even though it looks like a number, so the fallback 5 is returned. Setting
  // an integer afterwards replaces the text under that key.
  EXPECT_EQ(Settings::GetInt("k", 5), 5) << "a text is not read as an integer";
  Settings::SetInt("k", 3);
  EXPECT_EQ(Settings::GetString("k", "none"), "none");
  EXPECT_EQ(Settings::GetInt("k"), 3);
}

TEST_F(SettingsTest, AFileWrittenByHandIsRead) {
  fs::create_directories(dir_);
  WriteAll(File(), R"({"CurrentLevel": 12, "Phrase": "x", "Big": 2147483647})");
  // No Reload is needed after writing the file: nothing has been read since the one in SetUp, so
  // this call is the first to open it.
  EXPECT_EQ(Settings::GetInt("CurrentLevel"), 12);
  EXPECT_EQ(Settings::GetString("Phrase"), "x");
  EXPECT_EQ(Settings::GetInt("Big"), 2147483647);
}

TEST_F(SettingsTest, ADamagedFileIsMovedAsideAndReported) {
  struct Case {
    const char* text;
    const char* reason;  // part of the warning
  };
  // The integer cases sit one past each end of the int range. In the ":2:2" case the key's opening
  // quote is the second character of the second line, after one space.
  const Case cases[] = {
      {"{\"CurrentLevel\": 3", "1:"},
      {"", "1:"},
      {"[1, 2]", "expected an object of settings"},
      {"{\"a\": 1.5}", "expected an integer or a text, found number"},
      {"{\"a\": true}", "found boolean"},
      {"{\"a\": {\"b\": 1}}", "found object"},
      {"{\"a\": null}", "found null"},
      {"{\"a\": 1,\n \"big\": 2147483648}", ":2:2 (/big): the integer is out of range"},
      {"{\"a\": -2147483649}", "out of range"},
      {"{\"a\": 1, \"a\": 2}", "a"},
      {"{\"a\": 1} trailing", "1:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Clears the ".bad" file of the previous case as well, so each case proves its own move.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    WriteAll(File(), c.text);
    Settings::Reload();
    // Safe to clear after Reload, because the damaged file is only read, and the warning logged,
    // by HasKey below.
    engine::Log::Clear();

    // Holds also where "a" itself was well formed, as in the case with the oversized "big": one
    // bad entry rejects the whole file.
    EXPECT_FALSE(Settings::HasKey("a"));
    EXPECT_EQ(Settings::GetInt("CurrentLevel", 1), 1) << "the game starts with no settings";
    EXPECT_TRUE(Logged(engine::LogLevel::Warning, File() + ".bad")) << "names the moved file";
    EXPECT_TRUE(Logged(engine::LogLevel::Warning, c.reason))
        << (engine::Log::Lines().empty() ? "" : engine::Log::Lines().back().text);
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_EQ(ReadAll(File() + ".bad"), c.text) << "the damaged file is kept as it was";

    // Saving now writes a fresh file and keeps the damaged one aside.
    Settings::SetInt("CurrentLevel", 2);
    ASSERT_TRUE(Settings::Save());
    Settings::Reload();
    EXPECT_EQ(Settings::GetInt("CurrentLevel"), 2);
    EXPECT_EQ(ReadAll(File() + ".bad"), c.text);
  }
}

TEST_F(SettingsTest, AFileThatCannotBeReadIsNeverSavedOver) {
  // A folder where the file should be cannot be read or moved over: refuse to save rather than
  // guess.
  fs::create_directories(File() + "/inside");
  Settings::Reload();
  EXPECT_EQ(Settings::GetInt("x", 4), 4);
  EXPECT_TRUE(Logged(engine::LogLevel::Error, File()));
  Settings::SetInt("x", 5);
  engine::Log::Clear();
  // The failed read is remembered: a later change in memory does not make saving allowed again.
  EXPECT_FALSE(Settings::Save());
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "Not saving settings to " + File()));
  EXPECT_TRUE(fs::is_directory(File() + "/inside"));
}

TEST_F(SettingsTest, SaveFailsCleanlyWhenTheFolderCannotBeMade) {
  fs::create_directories(root_ + "/config");
  // With a plain file at the folder's path, the folder cannot be created, and the save must leave
  // that file alone.
  WriteAll(dir_, "a file where the folder should be");
  Settings::Reload();
  Settings::SetInt("x", 1);
  EXPECT_FALSE(Settings::Save());
  EXPECT_TRUE(Logged(engine::LogLevel::Error, File()));
  EXPECT_EQ(ReadAll(dir_), "a file where the folder should be");
}

TEST_F(SettingsTest, SaveChangesWritesOnlyAChangeAndSaysOnceThatItCannot) {
  EXPECT_TRUE(Settings::SaveChanges());
  EXPECT_FALSE(fs::exists(File())) << "nothing changed, nothing written";
  Settings::SetInt("CurrentLevel", 4);
  EXPECT_TRUE(Settings::SaveChanges());
  EXPECT_NE(ReadAll(File()).find("\"CurrentLevel\": 4"), std::string::npos);
  // Setting the value it has is no change: the file is not written again.
  fs::remove(File());
  Settings::SetInt("CurrentLevel", 4);
  EXPECT_TRUE(Settings::SaveChanges());
  // The file was removed by hand, so its absence shows that SaveChanges wrote nothing.
  EXPECT_FALSE(fs::exists(File()));

  // The folder becomes a file: every change fails, and the error is said once.
  fs::remove_all(dir_);
  WriteAll(dir_, "in the way");
  for (int level = 5; level <= 7; ++level) {
    Settings::SetInt("CurrentLevel", level);
    EXPECT_FALSE(Settings::SaveChanges());
    // A failed attempt uses up the change, so true here means there was nothing to do, not that
    // the value reached the disk.
    EXPECT_TRUE(Settings::SaveChanges()) << "no change since the failure: nothing to write";
  }
  int errors = 0;
  // Each comparison adds 0 or 1. Three saves failed in the loop, yet one error line is expected.
  for (const engine::LogLine& l : engine::Log::Lines())
    errors += l.level == engine::LogLevel::Error;
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(Settings::GetInt("CurrentLevel"), 7) << "the game goes on with the value";
  // Once the folder can be made again the next change is written.
  fs::remove(dir_);
  Settings::SetInt("CurrentLevel", 8);
  EXPECT_TRUE(Settings::SaveChanges());
  // Reload drops the value in memory, so the 8 read next must come from the file.
  Settings::Reload();
  EXPECT_EQ(Settings::GetInt("CurrentLevel"), 8);
}

}  // namespace
