// The hopfill-save tool, run as players and QA run it.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/save/saveable.hpp"
#include "game/save/text_encryption.hpp"
#include "tests/game/save/save_fixture.hpp"

#ifdef HOPFILL_SAVE_TOOL

namespace {

using save_test::SaveFixture;
namespace fs = std::filesystem;

struct Result {
  int status;
  std::string out;
};

class SaveToolTest : public SaveFixture {
 protected:
  /// Runs the tool on this test's save folder with the test pass phrase; arguments are the
  /// test's own fixed texts.
  Result Tool(const std::string& args) {
    int status = -1;
    const std::string cmd = "HOPFILL_SAVE_PASSPHRASE='" + save_test::kPass + "' '" +
                            std::string(HOPFILL_SAVE_TOOL) + "' --data '" +
                            testing_world::SourceDir() + "/data' --save-dir '" + dir_ + "' " +
                            args + " 2>&1";
    std::string out = save_test::Run(cmd, &status);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
  }
};

TEST_F(SaveToolTest, CommandsWorkThroughTheGamesStore) {
  struct Step {
    std::string args;
    int status;
    std::string out;  // "" when only the status matters
  };
  const std::string name = hopfill::TextEncryption::Encrypt("LevelCounter", save_test::kPass);
  const Step steps[] = {
      {"name LevelCounter", 0, name + "\n"},
      {"get LevelCounter", 0, "1\n"},              // the data file's value: no save yet
      {"set LevelCounter 12", 0, "12\n"},
      {"get LevelCounter", 0, "12\n"},
      {"set LevelCounter -5", 0, "1\n"},           // clamped to the data file's minimum
      {"set Unknown 99", 0, "99\n"},               // not in the data folder: default bounds
      {"set Unknown -99", 0, "0\n"},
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
  EXPECT_EQ(v, 1);
  const Result list = Tool("list");
  EXPECT_EQ(list.status, 0);
  EXPECT_NE(list.out.find("LevelCounter\t" + name + "\t1\n"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("LevelProgression\t"), std::string::npos) << list.out;
}

TEST_F(SaveToolTest, ContainerCommandsRoundTripAndFailWithTheMessage) {
  save_test::WriteAll(dir_ + "/plain", save_test::Pattern(1000));
  EXPECT_EQ(Tool("encrypt '" + dir_ + "/plain' '" + dir_ + "/sealed'").status, 0);
  EXPECT_EQ(fs::file_size(dir_ + "/sealed"), 1008u + 32u + 48u);
  EXPECT_EQ(Tool("decrypt '" + dir_ + "/sealed' '" + dir_ + "/back'").status, 0);
  EXPECT_EQ(save_test::ReadAll(dir_ + "/back"), save_test::Pattern(1000));

  auto bytes = save_test::ReadAll(dir_ + "/sealed");
  bytes[500] ^= 1;
  save_test::WriteAll(dir_ + "/sealed", bytes);
  Result r = Tool("decrypt '" + dir_ + "/sealed' '" + dir_ + "/back'");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "hopfill-save: File destroyed\n");
  EXPECT_FALSE(fs::exists(dir_ + "/back")) << "bytes that failed the digest were left behind";

  save_test::WriteAll(dir_ + "/keep", save_test::Pattern(10));
  r = Tool("decrypt '" + dir_ + "/missing' '" + dir_ + "/keep'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("missing"), std::string::npos);
  EXPECT_EQ(save_test::ReadAll(dir_ + "/keep"), save_test::Pattern(10));
}

TEST_F(SaveToolTest, ABadPassPhraseStopsEveryCommand) {
  int status = -1;
  const std::string out = save_test::Run("HOPFILL_SAVE_PASSPHRASE=short '" +
                                             std::string(HOPFILL_SAVE_TOOL) + "' name X 2>&1",
                                         &status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(out.find("HOPFILL_SAVE_PASSPHRASE"), std::string::npos);
  EXPECT_EQ(out.find("short"), std::string::npos) << "the value itself is never shown";
}

}  // namespace

#endif
