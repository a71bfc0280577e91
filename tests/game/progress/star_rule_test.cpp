// The star rule at its edges: at par, within par + 2, beyond, and a par that is not known.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "game/progress/star_rule.hpp"

namespace {

using hopfill::StarsForMoves;
using hopfill::StarsText;

TEST(StarRule, RatesAWinAgainstItsPar) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  struct Case {
    std::int32_t moves, par, stars;
  };
  const Case cases[] = {
      {4, 4, 3},  {3, 4, 3},  // at par, and under it
      {5, 4, 2},  {6, 4, 2},  // within par + 2
      {7, 4, 1},  {400, 4, 1},
      {1, 1, 3},  {3, 1, 2},  {4, 1, 1},
      {5, 0, 0},  {5, -3, 0},  // no par known: no stars
      {kMax, kMax - 1, 2},     // par + 2 past the 32-bit range must not wrap below the moves
      {kMax, kMax, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StarsForMoves(c.moves, c.par), c.stars) << c.moves << " moves, par " << c.par;
  }
}

TEST(StarRule, ShowsFilledThenEmptyStars) {
  EXPECT_EQ(StarsText(0), "");
  EXPECT_EQ(StarsText(1), "\u2605\u2606\u2606");
  EXPECT_EQ(StarsText(2), "\u2605\u2605\u2606");
  EXPECT_EQ(StarsText(3), "\u2605\u2605\u2605");
  EXPECT_EQ(StarsText(9), "\u2605\u2605\u2605");
}

}  // namespace
