#include "game/progress/star_rule.hpp"

#include <algorithm>
#include <cstdint>

namespace hopfill {

std::int32_t StarsForMoves(std::int32_t moves, std::int32_t par) {
  if (par <= 0) return 0;
  if (moves <= par) return 3;
  // In 64 bits: a par near the 32-bit limit must not wrap into a smaller bound.
  if (std::int64_t{moves} <= std::int64_t{par} + 2) return 2;
  return 1;
}

std::string StarsText(std::int32_t stars) {
  if (stars <= 0) return "";
  const std::int32_t filled = std::min(stars, kMaxStars);
  std::string text;
  for (std::int32_t i = 0; i < kMaxStars; ++i) text += i < filled ? "\u2605" : "\u2606";
  return text;
}

}  // namespace hopfill
