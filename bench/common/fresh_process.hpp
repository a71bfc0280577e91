#pragma once
// Runs a measurement in a child process forked for it, and hands its figures back to the parent.
// A memory figure depends on what ran before it in the same process: the engine's tables that
// only grow (interned names, life slots), the heap's free chunks that a new build reuses without
// asking the system, the resident peak that only rises. A child forked from a parent that
// measured nothing itself starts from the same state whatever ran before, so each figure comes
// out the same in any order.
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace bench {

/// Calls `measure` (which returns std::array<double, N>) in a forked child and returns what it
/// returned; throws when the child fails.
template <std::size_t N, typename Measure>
std::array<double, N> InFreshProcess(Measure&& measure) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe() failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork() failed");
  if (pid == 0) {
    close(fds[0]);
    malloc_trim(0);  // the parent's free chunks go back, so the build below pays its own pages
    const std::array<double, N> figures = measure();
    const auto* bytes = reinterpret_cast<const char*>(figures.data());
    std::size_t written = 0;
    while (written < sizeof figures) {
      const ssize_t n = write(fds[1], bytes + written, sizeof figures - written);
      if (n <= 0) _exit(1);
      written += static_cast<std::size_t>(n);
    }
    _exit(0);  // no exit handlers: they belong to the parent
  }
  close(fds[1]);
  std::array<double, N> figures{};
  auto* bytes = reinterpret_cast<char*>(figures.data());
  std::size_t got = 0;
  while (got < sizeof figures) {
    const ssize_t n = read(fds[0], bytes + got, sizeof figures - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (got != sizeof figures || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("the measuring child process failed (status " +
                             std::to_string(status) + ")");
  }
  return figures;
}

}  // namespace bench
