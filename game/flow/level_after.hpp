#pragma once
// The level that follows a won level. The stored level stops at the largest 32-bit level: Next at
// the last level plays it again rather than wrapping to a negative level.
#include <cstdint>
#include <limits>

namespace hopfill {

[[nodiscard]] constexpr std::int32_t LevelAfter(std::int32_t level) {
  return level == std::numeric_limits<std::int32_t>::max() ? level : level + 1;
}

}  // namespace hopfill
