/*
 * Prints where and why a check failed, flushes standard error, then aborts without returning.
 */
#include <cstdio>
#include <cstdlib>

#include "engine/core/object.hpp"

namespace engine {

void AssertFailed(const char* condition, const char* message, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: %s (%s)\n", file, line, message, condition);
  std::fflush(stderr);
  std::abort();
}

}  // namespace engine
