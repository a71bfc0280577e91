/*
 * Builds small boards from maps drawn as text or set pixel by pixel, lets one frame run the build,
 * and checks the outcome. A pixel's colour decides the kind in the tile grid; grid and palette
 * decide the place, model and shown colour of the cell's object. The builder, the registry and the
 * player hold the same grid. Later tests repeat the layout pass with a new grid and feed in
 * set-ups that do not fit the board.
 */
#include <gtest/gtest.h>

#include "tests/game/board/board_fixture.hpp"

namespace {

using board_test::BoardWorld;
using board_test::MapImage;
using engine::Color;
using engine::Vec3;
using hopfill::MapGeneration;

std::vector<engine::LogLine> Warnings(const BoardWorld& w) {
  std::vector<engine::LogLine> out;
  for (const auto& l : w.LogLines()) {
    if (l.level == engine::LogLevel::Warning) out.push_back(l);
  }
  return out;
}

TEST(MapGeneration, OneRedPixelGivesOneTileAndThePlayerOnIt) {
  BoardWorld w;
  MapGeneration& b = w.Build({"R"});
  ASSERT_NE(w.TileAt(0, 0), nullptr);
  EXPECT_EQ(w.TileAt(0, 0)->ID, 2);
  EXPECT_EQ(w.TileAt(0, 0)->X, 0);
  EXPECT_EQ(w.TileAt(0, 0)->Y, 0);
  // The shown colour comes from the board's palette, which differs from the map's pure red, so a
  // colour passed straight through from the pixel would fail here.
  EXPECT_EQ(w.ViewAt(0, 0)->ShownColor(), b.colors[2]);
  EXPECT_EQ(w.ViewAt(0, 0)->LatestID(), 2);
  EXPECT_EQ(w.ObjectAt(0, 0)->Name(), "0 0");
  EXPECT_EQ(w.ObjectAt(0, 0)->Transform().Parent(), &b.parentObj->Transform());
  EXPECT_EQ(b.parentObj->Name(), "TileObjects");
  hopfill::PlayerController* p = w.Player();
  ASSERT_NE(p, nullptr);
  // Grid (x, y) is world (x, height, y); the player stands one unit above the floor.
  EXPECT_EQ(p->Transform().Position(), Vec3(0, 1, 0));
  EXPECT_EQ(p->xPosition, 0);
  EXPECT_EQ(p->yPosition, 0);
  EXPECT_EQ(p->tiles, b.tiles);
  EXPECT_TRUE(b.createdPlayer);
  EXPECT_TRUE(Warnings(w).empty());
}

// Every pixel colour of the map table, and near misses that must not match.
struct PixelCase {
  const char* what;
  // Bytes, so that a near miss can be one step off: 254 / 255 is about 0.996 and matches nothing,
  // while 255 / 255 is exactly the 1 of the named colours.
  std::uint8_t r, g, b, a;
  int kind;  // -1: no tile
};

class MapPixel : public ::testing::TestWithParam<PixelCase> {};

TEST_P(MapPixel, DecodesByExactColour) {
  const PixelCase& c = GetParam();
  BoardWorld w;
  auto map = std::make_shared<engine::Texture>(2, 1);
  // A pixel that matches, beside the tested one: it keeps the warning's count at 1, and the
  // expected place (1, 0) would show swapped axes.
  map->SetPixel(0, 0, Color::White());
  map->SetPixel(1, 0, Color{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f});
  w.AddBoard(map);
  w.Step();
  hopfill::Tile* t = w.TileAt(1, 0);
  if (c.kind < 0) {
    EXPECT_EQ(t, nullptr);
    EXPECT_FALSE(w.ObjectAt(1, 0)->ActiveSelf()) << "a hole's tile object is hidden";
    EXPECT_EQ(w.ObjectAt(1, 0)->Name(), "1 0");
    const auto warnings = Warnings(w);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text,
              "levels/test/map.png: 1 pixel matches no tile colour and leaves a hole; the first is at "
              "(1, 0)");
  } else {
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->ID, c.kind);
    EXPECT_TRUE(w.ObjectAt(1, 0)->ActiveSelf());
    EXPECT_TRUE(Warnings(w).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MapPixel,
    ::testing::Values(PixelCase{"white", 255, 255, 255, 255, 0},
                      PixelCase{"black", 0, 0, 0, 255, 1}, PixelCase{"red", 255, 0, 0, 255, 2},
                      PixelCase{"blue", 0, 0, 255, 255, 3}, PixelCase{"green", 0, 255, 0, 255, 4},
                      PixelCase{"yellow", 255, 255, 0, 255, 5},
                      PixelCase{"almost white", 254, 255, 255, 255, -1},
                      PixelCase{"transparent white", 255, 255, 255, 0, -1},
                      PixelCase{"transparent black", 0, 0, 0, 0, -1},
                      PixelCase{"orange", 255, 128, 0, 255, -1},
                      PixelCase{"almost yellow", 255, 255, 1, 255, -1}),
    [](const auto& info) {
      // GoogleTest takes letters, digits and underscores in these names, so "almost white" becomes
      // "almost_white".
      std::string n = info.param.what;
      for (char& ch : n) ch = ch == ' ' ? '_' : ch;
      return n;
    });

// The top string is y = 2 and the last y = 0, so the holes lie at (2, 2), (3, 1) and (0, 0).
TEST(MapGeneration, HolesAreCountedInOneWarningAndStopThePlayer) {
  BoardWorld w;
  w.Build({"..?.", "R..?", "?..."});
  const auto warnings = Warnings(w);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].text,
            "levels/test/map.png: 3 pixels match no tile colour and leave holes; the first is at "
            "(0, 0)");
  EXPECT_EQ(w.builder->tiles->EmptyCount(), 3);
  // The player at (0, 1) slides right: (3, 1) is a hole, so it stops at column 2.
  w.TapKey(engine::Key::D);
  w.Step(5);
  EXPECT_EQ(w.Player()->xPosition, 2);
  EXPECT_FALSE(w.Player()->isMoving);
}

// The start is sought column by column: [1, 7] beats [2, 5] although its row is higher.
TEST(MapGeneration, TheLowerColumnWinsTheStart) {
  BoardWorld w;
  // Strings run from the top, so with 8 rows the cell [x, y] is rows[7 - y][x].
  std::vector<std::string> rows(8, std::string(4, '.'));
  rows[7 - 5][2] = 'R';  // [2, 5]
  rows[7 - 7][1] = 'R';  // [1, 7]
  w.Build(rows);
  ASSERT_NE(w.Player(), nullptr);
  EXPECT_EQ(w.Player()->xPosition, 1);
  EXPECT_EQ(w.Player()->yPosition, 7);
  EXPECT_EQ(w.Engine().FindObjectsOfType<hopfill::PlayerController>().size(), 1u);
  EXPECT_EQ(w.TileAt(2, 5)->ID, 2) << "a later red tile is an ordinary tile of kind 2";
}

// A wall stands at height 1 and a floor at 0. In the fixture's template models[0] is the floor and
// models[1] the wall, and one of the two is active at a time.
TEST(MapGeneration, WallsStandRaisedWithTheWallModelAndTilesStandAtTheirCell) {
  BoardWorld w;
  std::vector<std::string> rows(5, std::string(12, '.'));
  rows[4 - 3][10] = '#';  // [10, 3]
  MapGeneration& b = w.Build(rows);
  engine::SceneObject* wall = w.ObjectAt(10, 3);
  EXPECT_EQ(wall->Name(), "10 3");
  EXPECT_EQ(wall->Transform().Position(), Vec3(10, 1, 3));
  EXPECT_EQ(w.TileAt(10, 3)->ID, 1);
  hopfill::TileObject* v = w.ViewAt(10, 3);
  EXPECT_EQ(v->ShownColor(), b.colors[1]);
  EXPECT_FALSE(v->models[0]->ActiveSelf());
  EXPECT_TRUE(v->models[1]->ActiveSelf());
  engine::SceneObject* floor = w.ObjectAt(9, 4);
  EXPECT_EQ(floor->Name(), "9 4");
  EXPECT_EQ(floor->Transform().Position(), Vec3(9, 0, 4));
  EXPECT_TRUE(w.ViewAt(9, 4)->models[0]->ActiveSelf());
  EXPECT_FALSE(w.ViewAt(9, 4)->models[1]->ActiveSelf());
  EXPECT_EQ(w.Player(), nullptr) << "no red pixel: no player";
  EXPECT_FALSE(b.createdPlayer);
}

// A pass adds one unit to a wall's height and lowers nothing: [1, 0], a wall in both grids, goes
// from 1 to 2, [1, 1] from 0 to 1, and [0, 1] stays at 1. The kind 2 tile at [0, 0] makes no
// second player, as the first pass already placed one.
TEST(MapGeneration, ARepeatedLayoutPassRaisesWallsAgainAndPlacesNoSecondPlayer) {
  BoardWorld w;
  MapGeneration& b = w.Build({"#.", "R#"});
  // A new grid in which [0, 1] is no longer a wall and [1, 1] becomes one.
  auto grid = std::make_shared<hopfill::TileGrid>(2, 2);
  grid->Set(0, 0, std::make_shared<hopfill::Tile>(0, 0, 2));
  grid->Set(1, 0, std::make_shared<hopfill::Tile>(1, 0, 1));
  grid->Set(0, 1, std::make_shared<hopfill::Tile>(0, 1, 3));
  grid->Set(1, 1, std::make_shared<hopfill::Tile>(1, 1, 1));
  b.GenerateMapCall(grid);
  EXPECT_EQ(b.tiles, grid);
  EXPECT_EQ(w.registry->tiles, grid) << "the registry receives the grid again";
  EXPECT_EQ(w.registry->instantiatedTiles, b.instantiatedTiles);
  EXPECT_EQ(w.ObjectAt(1, 0)->Transform().Position(), Vec3(1, 2, 0)) << "raised a second time";
  EXPECT_EQ(w.ObjectAt(1, 1)->Transform().Position(), Vec3(1, 1, 1));
  EXPECT_TRUE(w.ViewAt(1, 1)->models[1]->ActiveSelf());
  // The former wall keeps its height and its wall model, and takes its new colour.
  EXPECT_EQ(w.ObjectAt(0, 1)->Transform().Position(), Vec3(0, 1, 1));
  EXPECT_TRUE(w.ViewAt(0, 1)->models[1]->ActiveSelf());
  EXPECT_EQ(w.ViewAt(0, 1)->ShownColor(), b.colors[3]);
  EXPECT_EQ(w.ObjectAt(0, 1)->Name(), "0 1");
  EXPECT_EQ(w.Engine().FindObjectsOfType<hopfill::PlayerController>().size(), 1u);
}

// All three hold shared pointers to one grid, so a kind changed through the registry blocks the
// player at once; with a copy the player would still see the old floor.
TEST(MapGeneration, BuilderRegistryAndPlayerShareOneGridOfTheSameTiles) {
  BoardWorld w;
  MapGeneration& b = w.Build({"...", "R.."});
  EXPECT_EQ(w.registry->tiles.get(), b.tiles.get());
  EXPECT_EQ(w.registry->instantiatedTiles.get(), b.instantiatedTiles.get());
  EXPECT_EQ(w.Player()->tiles.get(), b.tiles.get());
  w.registry->tiles->At(2, 1)->ID = 1;  // a wall seen by every holder
  EXPECT_FALSE(w.Player()->CheckTile(2, 1));
}

TEST(MapGeneration, BadSetUpIsReportedAndLeavesTheBoardAsItWas) {
  BoardWorld w;
  MapGeneration& b = w.Build({"..", "R."});
  auto wrong = std::make_shared<hopfill::TileGrid>(3, 1);
  // 3 x 1 is wide enough but one row short of 2 x 2, so the grid is refused as a whole.
  b.GenerateMapCall(wrong);
  EXPECT_NE(b.tiles, wrong);
  EXPECT_EQ(w.CountLog("Board: GenerateMapCall got a 3 x 1 grid for a 2 x 2 board, smaller than the "
                       "board; the board stays as it was"),
            1);
  // A palette too short for a kind on the board: said once, nothing out of range.
  BoardWorld w2;
  // The palette has an entry for kind 0 alone, while Y decodes to kind 5.
  w2.Build({"Y.", ".."}, hopfill::Palette{Color::White()});
  int errors = 0;
  for (const auto& l : w2.LogLines()) errors += l.level == engine::LogLevel::Error;
  EXPECT_EQ(errors, 1);
}

TEST(MapGeneration, AMapSmallerThanTheBoardLeavesTheRestEmpty) {
  BoardWorld w;
  w.AddBoard(MapImage({"..", ".."}));
  // Set between AddBoard, which takes the board's size from the map, and the frame that builds:
  // column 2 then lies outside the 2 x 2 map.
  w.builder->width = 3;
  w.Step();
  EXPECT_NE(w.TileAt(1, 1), nullptr);
  EXPECT_EQ(w.TileAt(2, 0), nullptr);
  EXPECT_EQ(w.TileAt(2, 1), nullptr);
  EXPECT_EQ(w.CountLog("levels/test/map.png: the map is 2 x 2 but the board is 3 x 2; cells outside "
                       "the map are empty"),
            1);
}

}  // namespace
