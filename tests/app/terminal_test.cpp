// What a player's terminal shows: warnings and errors only; the info lines go to --log (and the
// dump), and --verbose shows them too. A window run always logs one info line as it opens: the
// inspector's key. (The frame pacer's line is no good here: whether it comes depends on how long
// the machine takes to draw the first frames.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/app/run_game.hpp"
#include "tests/common/test_world.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* kInfoLine = "Inspector: F1 shows it";

TEST(Terminal, InfoLinesGoToTheLogFileAndReachTheTerminalOnlyWithVerbose) {
  const std::string tmp = testing_world::MakeTempDir("hopfill-terminal");
  auto run = [&](bool verbose) {
    std::vector<std::string> args = {HOPFILL_EXE,        "--data",        testing_world::TestData("app/data"),
                                     "--scene-index",    "2",             "--frames",
                                     "45",               "--window-size", "96x160",
                                     "--log",            tmp + "/game.log", "--save-dir",
                                     tmp + "/save",      "--config-dir",  tmp + "/config"};
    if (verbose) args.push_back("--verbose");
    // Mesa's driver keeps memory to the end of a windowed run, which a sanitizer build's leak
    // checker would report as the game's (docs/rendering.md).
    return app_test::Run(args, tmp, "", {"SDL_VIDEODRIVER=offscreen", "ASAN_OPTIONS=detect_leaks=0"});
  };
  const app_test::RunResult quiet = run(false);
  if (quiet.exitCode == 1 && quiet.err.find("hopfill: ") != std::string::npos) {
    GTEST_SKIP() << "No window can be opened here: " << quiet.err;
  }
  ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
  EXPECT_EQ(quiet.err.find(kInfoLine), std::string::npos) << quiet.err;
  EXPECT_NE(app_test::ReadFile(tmp + "/game.log").find(kInfoLine), std::string::npos);

  const app_test::RunResult verbose = run(true);
  ASSERT_EQ(verbose.exitCode, 0) << verbose.err;
  EXPECT_NE(verbose.err.find(kInfoLine), std::string::npos) << verbose.err;
  fs::remove_all(tmp);
}

TEST(Terminal, AWindowSizeThatIsNotWidthByHeightIsBadUsage) {
  const std::string tmp = testing_world::MakeTempDir("hopfill-terminal");
  for (const char* bad : {"540", "540x", "x960", "10x10", "540x960x2", "wide"}) {
    SCOPED_TRACE(bad);
    const app_test::RunResult r = app_test::Run({HOPFILL_EXE, "--window-size", bad}, tmp);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--window-size"), std::string::npos) << r.err;
  }
  fs::remove_all(tmp);
}

}  // namespace
