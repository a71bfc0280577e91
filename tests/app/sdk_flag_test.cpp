// The game's own flags for the flow: --version, and --sdk-fail for the offline social SDK.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/util/version.hpp"
#include "tests/app/run_game.hpp"
#include "tests/common/test_world.hpp"

namespace {

namespace fs = std::filesystem;

struct Ran {
  int exitCode = -1;
  std::string out;
};


// The game with `args`, its standard output kept in `dir`.
Ran RunGame(const std::string& dir, std::vector<std::string> args) {
  // The executable's path goes in front, so tests pass only flags; `args` is a copy, so the
  // caller's vector stays as it was.
  args.insert(args.begin(), HOPFILL_EXE);
  const app_test::RunResult r = app_test::Run(std::move(args), dir);
  return {r.exitCode, r.out};
}

// Counts occurrences of `line` anywhere in `text`, not whole lines. The search resumes one
// character after each match starts, so overlapping matches count too: "aa" in "aaa" gives 2.
int Count(const std::string& text, const std::string& line) {
  int n = 0;
  for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
  return n;
}

TEST(GameFlags, VersionPrintsTheNameAndVersion) {
  const std::string dir = testing_world::MakeTempDir("hopfill-version");
  const Ran r = RunGame(dir, {"--version"});
  EXPECT_EQ(r.exitCode, 0);
  // Compares the whole output, so one extra line on standard output fails the test.
  EXPECT_EQ(r.out, std::string(hopfill::kGameName) + " " + hopfill::Version() + "\n");
  fs::remove_all(dir);
}

TEST(GameFlags, SdkFailMakesTheSocialSdkReportAFailedStart) {
  // The run without the flag is the control: each SDK message must appear in one run and be absent
  // from the other. A new folder for each pass keeps the two logs, saves and configs apart.
  for (bool fail : {false, true}) {
    SCOPED_TRACE(fail);
    const std::string dir = testing_world::MakeTempDir("hopfill-sdk");
    std::vector<std::string> args = {"--headless",
                                     "--data",
                                     testing_world::SourceDir() + "/data",
                                     "--scene-index",
                                     "2",
                                     "--frames",
                                     "3",
                                     "--no-watch",
                                     "--save-dir",
                                     dir + "/save",
                                     "--config-dir",
                                     dir + "/config",
                                     "--log",
                                     dir + "/run.log"};
    if (fail) args.push_back("--sdk-fail");
    const Ran r = RunGame(dir, args);
    // ASSERT leaves the test here on a bad exit, so the log is judged only after a run that ended
    // normally.
    ASSERT_EQ(r.exitCode, 0);
    const std::string log = app_test::ReadFile(dir + "/run.log");
    EXPECT_EQ(Count(log, "Failed to Initialize the social SDK"), fail ? 1 : 0);
    EXPECT_EQ(Count(log, "Social SDK: app activated"), fail ? 0 : 1);
    // Expected in both passes: a failed SDK start must not keep the level from starting, nor start
    // it twice.
    EXPECT_EQ(Count(log, "Event Debug Level Start Level_001"), 1);
    fs::remove_all(dir);
  }
}

}  // namespace
