/*
 * Sets a 3 x 3 map against boards of other sizes and checks that one step logs a single warning
 * whose ending names the loss: map pixels, board cells or both.
 */
#include <gtest/gtest.h>

#include "tests/game/board/board_fixture.hpp"

namespace {

using board_test::BoardWorld;

TEST(MapGeneration, AMapOfAnotherSizeThanTheBoardIsNamedForWhatItLoses) {
  struct Case {
    int width, height;
    const char* says;
  } cases[] = {
      {2, 2, "map pixels outside the board are ignored"},
      {4, 4, "cells outside the map are empty"},
      {2, 4, "map pixels outside the board are ignored and cells outside the map are empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    BoardWorld w;
    w.AddBoard(board_test::MapImage({"R..", "...", "..."}));
    w.builder->width = c.width;
    w.builder->height = c.height;
    w.Step();
    int found = 0;
    for (const auto& l : w.LogLines()) {
      if (l.text.find("the map is 3 x 3 but the board is") == std::string::npos) continue;
      ++found;
      EXPECT_TRUE(l.text.ends_with(c.says)) << l.text;
    }
    // Counting the matches catches a warning that is missing, which the loop alone would pass.
    EXPECT_EQ(found, 1);
  }
}

}  // namespace
