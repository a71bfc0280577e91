#include <gtest/gtest.h>

#include "tests/game/tools/tools_fixture.hpp"

namespace {

using tools_test::ColorID;
using tools_test::ToolsWorld;

bool HasMarkerAt(const std::multiset<std::string>& markers, int x, int y) {
  const std::string at = "Tile " + std::to_string(x) + " " + std::to_string(y) + "  ";
  return std::any_of(markers.begin(), markers.end(),
                     [&](const std::string& m) { return m.find(at) != std::string::npos; });
}

// Maps are drawn top row first; C is blue ('B') throughout. Each case looks at one tile.
TEST(ScanlineFill, TheTileCheckFollowsTheDecisionTable) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    int x, y;
    const char* marker;  // nullptr: not fillable
  } cases[] = {
      {"a tile of the checked colour is fillable, 404", {"###", "#B#", "###"}, 1, 1, "3Tile 1 1  404"},
      {"both neighbours coloured, up-left white: not", {"#.##", "#B.#", "##B#"}, 2, 1, nullptr},
      {"both neighbours coloured, up-left a wall", {"####", "#B.#", "##B#"}, 2, 1, "0Tile 2 1  2"},
      {"both neighbours coloured, up-left coloured", {"#B##", "#B.#", "##B#"}, 2, 1, "0Tile 2 1  2"},
      {"coloured below, a wall left, up-left coloured", {"#B##", "##.#", "##B#"}, 2, 1,
       "0Tile 2 1  2"},
      {"a wall below, coloured left, up-left a wall", {"####", "#B.#", "####"}, 2, 1, "0Tile 2 1  2"},
      {"a wall below, white left: not", {"####", "#..#", "####"}, 2, 1, nullptr},
      {"the top row is never fillable", {"#B.#", "####"}, 2, 1, nullptr},
      {"walls below and left, C right above the left", {"#B##", "##.#", "####"}, 2, 1, "0Tile 2 1  2"},
      {"walls below and left, C above walls on the left", {"#B##", "####", "##.#", "####"}, 2, 1,
       "0Tile 2 1  2"},
      {"walls below and left, white above the left: not", {"#.##", "##.#", "####"}, 2, 1, nullptr},
      {"walls below and left, only walls above: not", {"####", "##.#", "####"}, 2, 1, nullptr},
      {"a wall is never fillable", {"###", "###", "###"}, 1, 1, nullptr},
      {"a yellow tile between coloured ones is filled too", {"####", "#BY#", "##B#"}, 2, 1,
       "5Tile 2 1  2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ToolsWorld w;
    w.BuildAnalysed(c.rows, ColorID::blue);
    w.TickFill();
    const auto markers = w.Markers();
    if (c.marker) {
      EXPECT_EQ(markers.count(c.marker), 1u);
      EXPECT_EQ(w.analyser->tiles->At(c.x, c.y)->ID, 3);
    } else {
      EXPECT_FALSE(HasMarkerAt(markers, c.x, c.y));
      EXPECT_NE(w.analyser->tiles->At(c.x, c.y)->ID, 3);
    }
    EXPECT_FALSE(w.analyser->fill) << "the pass clears its request";
  }
}

TEST(ScanlineFill, AWallCheckedLastLeaves909AndMarkersFloatRedAboveTheirTile) {
  ToolsWorld w;
  w.BuildAnalysed({"####", "#B.#", "####"}, ColorID::blue);
  w.TickFill();
  EXPECT_EQ(w.analyser->NeighborCount(), 909);  // [3, 2], the last tile scanned, is a wall
  const auto markers = w.Markers();
  EXPECT_EQ(markers, (std::multiset<std::string>{"3Tile 1 1  404", "0Tile 2 1  2"}));
  for (engine::SceneObject* o : w.Engine().ActiveScene().AllObjectsInHierarchyOrder()) {
    if (o->Name() != "0Tile 2 1  2") continue;
    EXPECT_EQ(o->Transform().Position(), engine::Vec3(2, 3, 1));
    EXPECT_EQ(o->Transform().LocalScale(), engine::Vec3(1));
    auto* rend = o->GetComponent<engine::Renderer>();
    ASSERT_NE(rend, nullptr);
    EXPECT_EQ(rend->Mesh(), "cube");
    EXPECT_EQ(rend->MaterialAt()->color, engine::Color::Red());
  }
}

TEST(ScanlineFill, StartHandsTheGridToTheBoardAndCopiesTheImage) {
  ToolsWorld w;
  hopfill::ScanlineFill& a = w.BuildAnalysed({"#B.", "###"}, ColorID::blue);
  EXPECT_EQ(w.builder->tiles, a.tiles);
  EXPECT_EQ(w.registry->tiles, a.tiles);
  EXPECT_EQ(a.Width(), 3);
  EXPECT_EQ(a.Height(), 2);
  ASSERT_NE(a.generatedTexture, nullptr);
  EXPECT_NE(a.generatedTexture, a.tileSetSprite);
  EXPECT_EQ(a.generatedTexture->Pixels(), a.tileSetSprite->Pixels());
  EXPECT_EQ(a.generatedTexture->filterMode, engine::FilterMode::Point);
  EXPECT_EQ(a.generatedTexture->wrapMode, engine::WrapMode::Clamp);
  // The board's tile objects show the analyser's grid: the builder ran its layout pass on it.
  a.tiles->At(2, 1)->ID = 4;
  w.builder->GenerateMap();
  EXPECT_EQ(w.ViewAt(2, 1)->ShownColor(), w.builder->colors[4]);
}

TEST(ScanlineFill, AnImageLargerThanTheBoardGivesTheBoardItsGridAndASmallerOneIsRefused) {
  ToolsWorld w;
  w.AddBoard(board_test::MapImage({"..", "R."}));
  auto& a = w.Engine().CreateObject("Analyser").AddComponent<hopfill::ScanlineFill>();
  w.analyser = &a;
  a.tileSetSprite = board_test::MapImage({"#B.", "#.#", "R##"});
  a.colors = hopfill::DefaultRegistryPalette();
  a.colorIDToCheckEnum = ColorID::blue;
  w.Step();
  EXPECT_EQ(w.builder->tiles, a.tiles);
  EXPECT_EQ(w.registry->tiles, a.tiles);
  EXPECT_EQ(w.ObjectAt(0, 1)->Transform().Position().y, 1.0f) << "a wall of the analyser's grid";
  w.TickFill();  // the pass runs over the whole of its grid, past the board's tile objects
  EXPECT_TRUE(HasMarkerAt(w.Markers(), 1, 2));
  EXPECT_EQ(w.CountLog("GenerateMapCall"), 0);

  ToolsWorld small;
  small.AddBoard(board_test::MapImage({"...", "R.."}));
  auto& b = small.Engine().CreateObject("Analyser").AddComponent<hopfill::ScanlineFill>();
  b.tileSetSprite = board_test::MapImage({"#B", "R#"});
  small.Step();
  EXPECT_NE(small.builder->tiles, b.tiles);
  EXPECT_EQ(small.CountLog("Board: GenerateMapCall got a 2 x 2 grid for a 3 x 2 board, smaller "
                           "than the board; the board stays as it was"),
            1);
}

TEST(ScanlineFill, ARegionFillsUpAndToTheRightInOnePassAndTheTextureIsRepainted) {
  ToolsWorld w;
  // A closed room whose bottom-left corner touches blue: the scan carries the colour up each
  // column and into the next.
  w.BuildAnalysed({"#####",
                   "#...#",
                   "#...#",
                   "#B..#",
                   "#####"},
                  ColorID::blue);
  w.TickFill();
  for (int x = 1; x <= 3; ++x) {
    for (int y = 1; y <= 3; ++y) EXPECT_EQ(w.analyser->tiles->At(x, y)->ID, 3) << x << "," << y;
  }
  EXPECT_EQ(w.Markers().size(), 9u);
  // Repainted from the analyser's palette (the registry's order: blue stands at 4, green at 3).
  EXPECT_EQ(w.analyser->generatedTexture->GetPixel(3, 3), w.analyser->colors[3]);
  EXPECT_EQ(w.analyser->generatedTexture->GetPixel(0, 0), w.analyser->colors[1]);
  EXPECT_TRUE(w.analyser->newAddedColoredTiles.empty());
  EXPECT_TRUE(w.analyser->newAddedObjects.empty());
}

TEST(ScanlineFill, ASecondPassRemarksEveryColouredTileAndFindsWhatChangedSince) {
  ToolsWorld w;
  w.BuildAnalysed({"######",
                   "#..#.#",
                   "#B.#.#",
                   "######"},
                  ColorID::blue);
  w.TickFill();
  // The room left of the inner wall is filled; the one right of it has no colour to grow from.
  EXPECT_EQ(w.analyser->tiles->At(2, 2)->ID, 3);
  EXPECT_EQ(w.analyser->tiles->At(4, 1)->ID, 0);
  EXPECT_EQ(w.Markers().size(), 4u);

  // Every tile a pass reads comes before it in scan order, so an unchanged grid gives the same
  // fill again: each tile the first pass filled now counts as coloured and gets a fresh marker.
  w.TickFill();
  auto markers = w.Markers();
  EXPECT_EQ(markers.size(), 8u);
  EXPECT_EQ(markers.count("3Tile 2 2  404"), 1u);
  EXPECT_EQ(markers.count("0Tile 2 2  2"), 1u);  // the first pass's marker stays
  EXPECT_EQ(w.analyser->tiles->At(4, 1)->ID, 0);

  // Colour that reached the grid between passes (a character's paint on the shared grid) is
  // what the next pass grows from.
  w.registry->tiles->At(3, 1)->ID = 3;
  w.TickFill();
  EXPECT_EQ(w.analyser->tiles->At(4, 1)->ID, 3);
  EXPECT_EQ(w.analyser->tiles->At(4, 2)->ID, 3);
}

TEST(ScanlineFill, TilesItCannotCheckAreLeftAloneWithOneWarning) {
  ToolsWorld w;
  // A white tile in the first column and one in the first row, and a hole.
  w.BuildAnalysed({"####",
                   ".#?#",
                   "#..#"},
                  ColorID::blue);
  w.TickFill();
  EXPECT_TRUE(w.Markers().empty());
  int warnings = 0;
  for (const auto& l : w.LogLines()) {
    if (l.text.find("could not check") != std::string::npos) {
      ++warnings;
      EXPECT_NE(l.text.find("4 tiles"), std::string::npos) << l.text;
    }
  }
  EXPECT_EQ(warnings, 1);
}

TEST(ScanlineFill, StopHereIsLoggedAtFiveFifteenEachTimeTheCheckGetsPastWallAndColour) {
  std::vector<std::string> rows(17, std::string(7, '#'));
  rows[17 - 1 - 15][5] = '.';  // tile [5, 15]
  ToolsWorld w;
  w.BuildAnalysed(rows, ColorID::blue);
  w.TickFill();
  w.TickFill();
  EXPECT_EQ(w.CountLog("stop here"), 2);

  rows[17 - 1 - 15][5] = '#';
  ToolsWorld walls;
  walls.BuildAnalysed(rows, ColorID::blue);
  walls.TickFill();
  EXPECT_EQ(walls.CountLog("stop here"), 0);
}

TEST(ScanlineFill, TheCheckedColourIsTakenAtStartAndAPassBeforeStartOnlyWarns) {
  ToolsWorld w;
  w.BuildAnalysed({"####", "#G.#", "##G#"}, ColorID::blue);
  w.analyser->colorIDToCheckEnum = ColorID::green;
  w.TickFill();
  EXPECT_TRUE(w.Markers().empty());  // still looking for blue

  ToolsWorld early;
  engine::SceneObject& o = early.Engine().CreateObject("Analyser");
  auto& a = o.AddComponent<hopfill::ScanlineFill>();
  a.fill = true;
  early.Engine().NotifyAuthoringChange(a);
  EXPECT_TRUE(a.fill);
  EXPECT_EQ(a.tiles, nullptr);
  bool warned = false;
  for (const auto& l : early.LogLines()) warned |= l.text.find("before the analyser's start") != std::string::npos;
  EXPECT_TRUE(warned);
}

TEST(ScanlineFill, ThePassRunsOnlyWhenFillIsTicked) {
  ToolsWorld w;
  w.BuildAnalysed({"###", "#B#", "###"}, ColorID::blue);
  w.Engine().NotifyAuthoringChange(*w.analyser);
  EXPECT_TRUE(w.Markers().empty());
}

}  // namespace

namespace {

TEST(ScanlineFill, ItsStartFollowsTheBoardsBuildEvenWhenItWasMadeFirst) {
  tools_test::ToolsWorld w;
  engine::SceneObject& o = w.Engine().CreateObject("Analyser");
  auto& a = o.AddComponent<hopfill::ScanlineFill>();
  a.tileSetSprite = board_test::MapImage({"#B.", "###"});
  a.colors = hopfill::DefaultRegistryPalette();
  w.AddBoard(board_test::MapImage({"...", "..."}));
  w.Step();
  ASSERT_NE(a.tiles, nullptr);
  EXPECT_EQ(w.builder->tiles, a.tiles) << "the builder's own grid would have replaced it";
  EXPECT_EQ(w.registry->tiles->At(1, 1)->ID, 3);
}

}  // namespace
