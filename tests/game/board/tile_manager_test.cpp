/*
 * Checks how tile colours, tile kinds and the grids' own copies stay in step. A BoardWorld is
 * built from rows of characters; the registry then recolours tile objects, exports the board as an
 * image or reads kinds back from one. A tile's kind and the colour its object shows are separate
 * state, and several tests change one and check that the other holds. The grid tests put one tile
 * object into several grids, then change or destroy it and look through each grid.
 */
#include <gtest/gtest.h>

#include "tests/game/board/board_fixture.hpp"

namespace {

using board_test::BoardWorld;
using engine::Color;

// Zero is both the id of the first palette entry and the answer when nothing matches, so callers
// cannot tell the two apart. With grey at 1 and 4 the lower index wins.
TEST(TileObject, LatestIdIsTheFirstExactlyEqualPaletteEntryOrZero) {
  const Color grey{0.5f, 0.5f, 0.5f, 1};
  struct Case {
    const char* what;
    hopfill::Palette palette;
    Color shown;
    int latest;
  } cases[] = {
      {"a palette colour", board_test::ShownPalette(), board_test::ShownPalette()[4], 4},
      {"a colour not in the palette", board_test::ShownPalette(), grey, 0},
      {"the same colour at 1 and 4", {Color::White(), grey, Color::Red(), Color::Blue(), grey}, grey, 1},
      {"alpha differs", board_test::ShownPalette(),
       Color{0.2f, 0.8f, 0.3f, 0.5f}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoardWorld w;
    w.Build({".."}, c.palette);
    hopfill::TileObject* v = w.ViewAt(1, 0);
    v->SetColor(c.shown);
    EXPECT_EQ(v->ShownColor(), c.shown);
    EXPECT_EQ(v->LatestID(), c.latest);
  }
}

TEST(TileManager, SetTileColorShowsTheBuildersColourAndLeavesTheKind) {
  BoardWorld w;
  // The first string is the top row, so the '?' makes a hole at x 2, y 1.
  w.Build({"..?", "..."});
  w.registry->SetTileColor(1, 0, 3);
  EXPECT_EQ(w.ViewAt(1, 0)->ShownColor(), w.builder->colors[3]);
  EXPECT_EQ(w.ViewAt(1, 0)->LatestID(), 3);
  // The tile keeps kind 0 while its object reports 3: recolouring touches the object only.
  EXPECT_EQ(w.TileAt(1, 0)->ID, 0);
  // A hole, a cell off the board and a kind the palette lacks change nothing.
  const Color before = w.ViewAt(2, 1)->ShownColor();
  w.registry->SetTileColor(2, 1, 3);
  EXPECT_EQ(w.ViewAt(2, 1)->ShownColor(), before);
  w.registry->SetTileColor(5, 5, 3);
  w.registry->SetTileColor(0, 0, 99);
  EXPECT_EQ(w.ViewAt(0, 0)->ShownColor(), w.builder->colors[0]);
}

TEST(TileManager, ThePaletteAsConstructedHasGreenAtThreeAndBlueAtFour) {
  hopfill::TileManager m;
  EXPECT_EQ(m.colors, (hopfill::Palette{Color::White(), Color::Black(), Color::Red(),
                                        Color::Green(), Color::Blue(), Color::Yellow()}));
}

// The export and the read-back number blue and green differently. B is kind 3, is exported as
// green and comes back as 4; G is kind 4, is exported as blue and comes back as 3. Kinds 0, 1, 2
// and 5 make the round trip unchanged.
TEST(TileManager, ExportAndRegenerateSwapBlueAndGreenAndKeepTheRest) {
  BoardWorld w;
  w.Build({"RBG?", ".#Y."});
  const engine::Texture image = w.registry->BoardImage();
  ASSERT_EQ(image.Width(), 4);
  ASSERT_EQ(image.Height(), 2);
  EXPECT_EQ(image.GetPixel(1, 1), Color::Green()) << "kind 3 exports as the registry's [3]";
  EXPECT_EQ(image.GetPixel(2, 1), Color::Blue());
  EXPECT_EQ(image.GetPixel(3, 1), Color::Clear()) << "a hole exports transparent";

  // RegenerateTileIDS takes its pixels from this texture, so it has to be set before the call.
  w.registry->fakeFillSprite = std::make_shared<engine::Texture>(image);
  w.registry->RegenerateTileIDS();
  struct Expect {
    int x, y, kind;
  } expected[] = {{0, 1, 2}, {1, 1, 4}, {2, 1, 3}, {0, 0, 0}, {1, 0, 1}, {2, 0, 5}, {3, 0, 0}};
  for (const Expect& e : expected) EXPECT_EQ(w.TileAt(e.x, e.y)->ID, e.kind) << e.x << "," << e.y;
  EXPECT_EQ(w.TileAt(3, 1), nullptr) << "no tile is created for a hole";
  // The tile here is now kind 4, yet its object still shows the colour of kind 3.
  EXPECT_EQ(w.ViewAt(1, 1)->ShownColor(), w.builder->colors[3]) << "no tile object is recoloured";
}

TEST(TileManager, RegenerateLeavesTilesUnderUnmatchedPixels) {
  BoardWorld w;
  w.Build({"BB"});
  auto preview = std::make_shared<engine::Texture>(2, 1);
  preview->SetPixel(0, 0, Color{0.5f, 0.5f, 0.5f, 1});
  preview->SetPixel(1, 0, Color::Yellow());
  w.registry->fakeFillSprite = preview;
  w.registry->RegenerateTileIDS();
  // Grey matches no kind, so B stays 3; the yellow pixel beside it becomes 5, which proves the
  // pass did run.
  EXPECT_EQ(w.TileAt(0, 0)->ID, 3);
  EXPECT_EQ(w.TileAt(1, 0)->ID, 5);
}

}  // namespace

namespace {

TEST(TileObjectGrid, ADestroyedTileObjectIsAbsentAndGridsMayGoFirst) {
  board_test::BoardWorld w;
  w.Build({"..."});
  auto grid = w.builder->instantiatedTiles;
  hopfill::TileObject* v = grid->View(1, 0);
  ASSERT_NE(v, nullptr);
  // A second, shared grid holding the same tile object, and one not held by a shared_ptr.
  auto second = std::make_shared<hopfill::TileObjectGrid>(3, 1);
  // The slot is (2, 0) although the tile stands at (1, 0) on the board: a grid files an object
  // where it is told to, not by its position.
  second->Set(2, 0, w.ObjectAt(1, 0));
  hopfill::TileObjectGrid plain(3, 1);
  plain.Set(0, 0, w.ObjectAt(1, 0));
  EXPECT_EQ(second->View(2, 0), v);
  EXPECT_EQ(plain.View(0, 0), v);
  w.Engine().Destroy(*w.ObjectAt(1, 0));
  w.Step();
  EXPECT_EQ(grid->View(1, 0), nullptr);
  EXPECT_EQ(grid->At(1, 0), nullptr);
  EXPECT_EQ(second->View(2, 0), nullptr);
  EXPECT_EQ(plain.View(0, 0), nullptr);
  // Only the destroyed tile's cell is emptied; its neighbour stays.
  EXPECT_NE(grid->View(0, 0), nullptr);
  // A grid that goes before its tile objects leaves them nothing to clear.
  auto early = std::make_shared<hopfill::TileObjectGrid>(1, 1);
  early->Set(0, 0, w.ObjectAt(2, 0));
  // The grid is freed while its tile object still lives, so the destruction below must not reach
  // back into it.
  early.reset();
  w.Engine().Destroy(*w.ObjectAt(2, 0));
  w.Step();
  EXPECT_EQ(grid->View(2, 0), nullptr);
}

}  // namespace

#include <cstdlib>
#include <functional>
#include <tuple>

#include "engine/data/data_loader.hpp"
#include "game/game_types.hpp"

namespace {

// Every way a tile's latestID changes must reach every grid that holds the tile, since the fills
// read the grid's copy and never the tile object's own field.
TEST(TileObjectGrid, ItsCopyOfLatestIdFollowsEveryChange) {
  board_test::BoardWorld w;
  w.Build({"..."});
  engine::TypeRegistry registry;
  hopfill::RegisterGameTypes(registry);
  const char* root = std::getenv("HOPFILL_SOURCE_DIR");
  engine::DataLoader loader(w.Engine(), registry, std::string(root ? root : ".") + "/data");
  auto grid = w.builder->instantiatedTiles;
  hopfill::TileObject* v = grid->View(1, 0);
  ASSERT_NE(v, nullptr);
  auto second = std::make_shared<hopfill::TileObjectGrid>(2, 2);
  second->Set(1, 1, w.ObjectAt(1, 0));
  hopfill::TileObjectGrid plain(1, 1);  // a grid with no shared owner keeps its copy too
  plain.Set(0, 0, w.ObjectAt(1, 0));
  const hopfill::Palette& shown = w.builder->colors;

  // The cases run in order on one tile object, each starting from the id the last one left. The
  // run 4, 2, 0, 5, 3, -7 never repeats a value back to back, so a grid that misses a change shows
  // a stale id. No frame passes between change and check, so even JumpColor must update the copies
  // at once.
  struct Case {
    const char* how;
    std::function<void()> change;
    std::int32_t latest;
  };
  const Case cases[] = {
      {"SetColor", [&] { v->SetColor(shown[4]); }, 4},
      {"JumpColor", [&] { v->JumpColor(shown[2]); }, 2},
      {"SetColor off the palette", [&] { v->SetColor(Color{0.5f, 0.5f, 0.5f, 1}); }, 0},
      {"a live edit", [&] { loader.ApplyFields(*v, engine::Json{{"latestID", 5}}); }, 5},
      {"SetTileColor", [&] { w.registry->SetTileColor(1, 0, 3); }, 3},
      {"SetLatestID", [&] { v->SetLatestID(-7); }, -7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    c.change();
    EXPECT_EQ(v->LatestID(), c.latest);
    for (auto [g, x, y] : {std::tuple{grid.get(), 1, 0}, std::tuple{second.get(), 1, 1},
                           std::tuple{&plain, 0, 0}}) {
      // No case expects 12345, so a call that returns true without writing the id fails the
      // comparison.
      std::int32_t latest = 12345;
      ASSERT_TRUE(g->LatestIDAt(x, y, latest));
      EXPECT_EQ(latest, c.latest);
    }
  }
  engine::WriteContext ctx(registry);
  // The -7 is left from the last case; it also shows that an id outside the palette is stored as
  // given.
  EXPECT_EQ(registry.WriteComponent(*v, ctx)["latestID"], -7) << "dumped by its own name";
  // A grid that takes the tile later starts from its current value.
  auto late = std::make_shared<hopfill::TileObjectGrid>(1, 1);
  late->Set(0, 0, w.ObjectAt(1, 0));
  std::int32_t latest = 0;
  ASSERT_TRUE(late->LatestIDAt(0, 0, latest));
  EXPECT_EQ(latest, -7);
  // Once the tile object is gone no grid reports one, and later changes reach no freed grid.
  second.reset();
  w.Engine().Destroy(*w.ObjectAt(1, 0));
  w.Step();
  // With no tile object the call returns false, which keeps an empty cell distinct from a tile
  // whose id is 0.
  EXPECT_FALSE(grid->LatestIDAt(1, 0, latest));
  EXPECT_FALSE(late->LatestIDAt(0, 0, latest));
  EXPECT_FALSE(plain.LatestIDAt(0, 0, latest));
}

}  // namespace
