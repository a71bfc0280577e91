#pragma once
// The scenario tests' fixture: runs the game's executable as a player, QA or a test script would,
// with private save and config folders, and gives its exit status and output.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/test_world.hpp"

#ifndef HOPFILL_EXE
#error "tests/app/CMakeLists.txt tells these tests where the game's executable is"
#endif

namespace scenario {

namespace fs = std::filesystem;
using nlohmann::json;

struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Scenario : public ::testing::Test {
 protected:
  Scenario() : tmp(testing_world::MakeTempDir("hopfill-app")) {}
  ~Scenario() override { fs::remove_all(tmp); }

  // Runs the game with `args` and private save and config folders (or the save folder given).
  RunResult Run(std::vector<std::string> args, const std::string& saveDir = "") {
    args.insert(args.begin(), {HOPFILL_EXE, "--save-dir", saveDir.empty() ? tmp + "/save" : saveDir,
                               "--config-dir", tmp + "/config"});
    const std::string out = tmp + "/stdout", err = tmp + "/stderr";
    const pid_t pid = fork();
    if (pid == 0) {
      if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(127);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    RunResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = ReadAll(out);
    r.err = ReadAll(err);
    return r;
  }

  static std::string Data() { return testing_world::TestData("app/data"); }

  std::string tmp;
};

}  // namespace scenario
