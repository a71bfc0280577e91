#pragma once
// Runs an executable as a player's shell would, with its output captured, from a chosen folder.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace app_test {

struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/// Runs `args` (args[0] the executable's path) in `workDir` ("" the current folder) with
/// `extraEnv` ("NAME=value") added to the environment; stdout and stderr go through files in
/// `scratch`.
inline RunResult Run(std::vector<std::string> args, const std::string& scratch,
                     const std::string& workDir = "", std::vector<std::string> extraEnv = {}) {
  const std::string out = scratch + "/run.stdout", err = scratch + "/run.stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(127);
    if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
    for (std::string& e : extraEnv) putenv(e.data());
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
  r.out = ReadFile(out);
  r.err = ReadFile(err);
  return r;
}

}  // namespace app_test
