#pragma once
// The scenario tests' fixture: runs the game's executable as a player, QA or a test script would,
// with private save and config folders, and gives its exit status and output.
#include <gtest/gtest.h>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/app/run_game.hpp"
#include "tests/common/test_world.hpp"

#ifndef HOPFILL_EXE
#error "tests/app/CMakeLists.txt tells these tests where the game's executable is"
#endif

namespace scenario {

namespace fs = std::filesystem;
using nlohmann::json;

using app_test::RunResult;

inline std::string ReadAll(const std::string& path) { return app_test::ReadFile(path); }

class Scenario : public ::testing::Test {
 protected:
  Scenario() : tmp(testing_world::MakeTempDir("hopfill-app")) {}
  ~Scenario() override { fs::remove_all(tmp); }

  // Runs the game with `args` and private save and config folders (or the save folder given).
  RunResult Run(std::vector<std::string> args, const std::string& saveDir = "") {
    args.insert(args.begin(), {HOPFILL_EXE, "--save-dir", saveDir.empty() ? tmp + "/save" : saveDir,
                               "--config-dir", tmp + "/config"});
    return app_test::Run(std::move(args), tmp);
  }

  static std::string Data() { return testing_world::TestData("app/data"); }

  std::string tmp;
};

}  // namespace scenario
