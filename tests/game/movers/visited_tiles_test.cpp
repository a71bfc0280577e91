/*
 * Checks which tiles a VisitedTiles list reports as held and how it counts additions. The main
 * test runs a table of steps in order against one shared list, so what a row expects depends on
 * the rows before it and they cannot be reordered.
 */
#include <gtest/gtest.h>

#include "game/movers/visited_tiles.hpp"

namespace {

using hopfill::Tile;
using hopfill::VisitedTiles;

TEST(VisitedTiles, MembershipIsByIdentityAndEmptyingForgetsEverything) {
  VisitedTiles list;
  list.Reserve(4, 4);
  // The first two have equal coordinates but are separate objects; the fourth has a negative x,
  // and the last lies far beyond the 4 by 4 reserved above.
  Tile a(1, 2, 3), sameCell(1, 2, 3), other(3, 3, 3), outside(-1, 7, 3), far(5000, 9000, 3);
  struct Step {
    const char* what;
    Tile* add;  // null: empty the list
    std::vector<const Tile*> in, out;
  } steps[] = {
      {"a tile equal in value is not the same tile", &a, {&a}, {&sameCell, &other}},
      {"a second tile of the same cell keeps the first on the list", &sameCell, {&a, &sameCell}, {&other}},
      {"a tile outside any board still counts", &outside, {&a, &sameCell, &outside}, {&other}},
      {"the list grows for a tile past its size", &far, {&far, &a}, {&other}},
      {"adding again keeps it there", &a, {&a, &sameCell, &outside, &far}, {&other}},
      {"emptied", nullptr, {}, {&a, &sameCell, &outside, &far, &other}},
      {"after emptying a tile comes back alone", &sameCell, {&sameCell}, {&a, &other}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.add) {
      list.Add(*s.add);
    } else {
      list.Clear();
    }
    for (const Tile* t : s.in) EXPECT_TRUE(list.Contains(*t));
    for (const Tile* t : s.out) EXPECT_FALSE(list.Contains(*t));
  }
  // Five additions came before the emptying row and one after it, so a count of 1 shows that Clear
  // resets the count too.
  EXPECT_EQ(list.Count(), 1);
}

TEST(VisitedTiles, CountsAdditionsLikeAListDoes) {
  VisitedTiles list;
  Tile a(0, 0, 0);
  list.Add(a);
  list.Add(a);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_FALSE(list.Empty());
  list.Clear();
  EXPECT_TRUE(list.Empty());
}

}  // namespace
