// Escape (a phone's back button is the same key) ends a run at the frame it goes down, through
// the same quit as closing the window: the dump is still written and the run succeeds.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "tests/app/run_game.hpp"
#include "tests/common/test_world.hpp"

namespace {

namespace fs = std::filesystem;

TEST(Quit, EscapeEndsTheRunAtItsFrameAndTheDumpIsStillWritten) {
  const std::string tmp = testing_world::MakeTempDir("hopfill-quit");
  {
    std::ofstream script(tmp + "/escape.json");
    script << R"({"version": 1, "end_frame": 600, "frames": [{"frame": 12, "keys_down": ["escape"]}]})";
  }
  const app_test::RunResult r = app_test::Run(
      {HOPFILL_EXE, "--headless", "--data", testing_world::TestData("app/data"), "--scene-index",
       "2", "--input", tmp + "/escape.json", "--dump", tmp + "/dump.json", "--save-dir",
       tmp + "/save", "--config-dir", tmp + "/config"},
      tmp);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const auto dump = nlohmann::json::parse(app_test::ReadFile(tmp + "/dump.json"));
  EXPECT_EQ(dump.at("frame"), 12);
  fs::remove_all(tmp);
}

}  // namespace
