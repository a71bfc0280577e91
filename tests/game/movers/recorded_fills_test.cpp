/*
 * Checks how a recorded character's colour spreads over the board. At a stage end the mask's tiles
 * change kind at once, and a flood fill from the character's cell then updates what connected
 * tiles show, one wave after another; a death runs a similar fill that turns the tiles white.
 * Tests therefore compare two values that differ for a while: the tile's ID and its view's
 * LatestID. The last part runs the character's fill beside a simple model of it on random boards,
 * and a large board checks that tiles already showing the colour are crossed without waiting.
 */
#include <gtest/gtest.h>

#include <random>

#include "tests/game/movers/mover_fixture.hpp"

namespace {

using board_test::BoardWorld;
using engine::Color;
using engine::Vec2;
using mover_test::AddCharacter;
using mover_test::Cell;
using mover_test::ColorID;
using mover_test::Mask;

using mover_test::Blank;

// Looks at the view, not at the tile's kind: a claimed tile can have the new ID for several
// frames, or for good if no wave reaches it, while this is still false.
bool Shows(BoardWorld& w, int x, int y, int kind) {
  return w.ViewAt(x, y)->LatestID() == kind;
}

// ---- the claim --------------------------------------------------------------------------------

TEST(Claim, ACorridorIsCrossedInOneFrameAndABlockHopsInWaves) {
  // Frames of 0.025 s: each 0.02 s wave takes exactly one frame.
  BoardWorld w(0.025);
  // A wait of 0.02 s fits into one frame of 0.025 s; at 1/60 s it would take two, and the frame by
  // frame checks below would not hold.
  w.Build(Blank(8, 3));
  // The character walks the corridor (0..4, 1) one step a frame, painting it, and claims a 2 x 2
  // block beside its last cell.
  std::vector<Cell> corridor = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}};
  auto& p = AddCharacter(w.Engine(), ColorID::blue, {corridor},
                         {Mask(8, 3, {{5, 1}, {6, 1}, {5, 2}, {6, 2}}, Color::Green())});
  p.speed = 40;  // one unit a frame at 0.025 s
  // The first step is reached in frame 1, and the other four take two frames each, one to move and
  // one to arrive: 1 + 4 x 2 = 9.
  w.Step(9);  // arrives at (4, 1) in frame 9
  ASSERT_TRUE(p.didFinish);
  for (int x = 0; x <= 6; ++x) EXPECT_EQ(w.TileAt(x, 1)->ID, 3);
  EXPECT_TRUE(Shows(w, 5, 1, 3)) << "first wave in the claim's frame";
  EXPECT_FALSE(Shows(w, 6, 1, 3));
  EXPECT_FALSE(Shows(w, 5, 2, 3));
  EXPECT_FALSE(Shows(w, 6, 2, 3));
  w.Step();
  EXPECT_TRUE(Shows(w, 6, 1, 3));
  EXPECT_TRUE(Shows(w, 5, 2, 3));
  EXPECT_FALSE(Shows(w, 6, 2, 3));
  w.Step();
  EXPECT_TRUE(Shows(w, 6, 2, 3));
  EXPECT_EQ(p.RoutineCount(), 1) << "only the last wave's visit is still waiting";
  w.Step();
  EXPECT_EQ(p.RoutineCount(), 0);
}

struct MarkCase {
  ColorID character;
  Color mask;
  bool marks;
};

TEST(Claim, MasksAreReadWithTheRegistrysPalette) {
  // Blue and green trade places in the masks: a blue character's area is drawn in green and a
  // green one's in blue, while yellow and red use their own colour. A half-transparent pixel does
  // not mark.
  const MarkCase cases[] = {
      {ColorID::blue, Color::Blue(), false},  {ColorID::blue, Color::Green(), true},
      {ColorID::green, Color::Green(), false}, {ColorID::green, Color::Blue(), true},
      {ColorID::yellow, Color::Yellow(), true}, {ColorID::red, Color::Red(), true},
      {ColorID::yellow, Color{1, 1, 0, 0.5f}, false},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.character));
    BoardWorld w;
    w.Build(Blank(4, 2));
    // The character stands at (0, 0) and the marked cell is (3, 1), with white tiles between, so
    // the kind can change without the fill getting there.
    AddCharacter(w.Engine(), c.character, {{{0, 0}}}, {Mask(4, 2, {{3, 1}}, c.mask)});
    w.Step();
    EXPECT_EQ(w.TileAt(3, 1)->ID == static_cast<int>(c.character), c.marks);
    EXPECT_FALSE(Shows(w, 3, 1, static_cast<int>(c.character))) << "not connected: no hop yet";
  }
}

TEST(Claim, AMaskThatMarksNothingStillHopsTheConnectedTilesOfItsColour) {
  BoardWorld w(0.025);
  w.Build({"....", "...."});
  // Tiles of the character's kind that show another colour, connected to its cell.
  for (Cell c : std::vector<Cell>{{1, 0}, {2, 0}, {2, 1}}) w.TileAt(c.first, c.second)->ID = 3;
  // No mask is passed, so the fixture supplies a transparent 1 x 1 one. The fill still starts at
  // (0, 0) and takes one wave each for (1, 0), (2, 0) and (2, 1).
  auto& p = AddCharacter(w.Engine(), ColorID::blue, {{{0, 0}}});
  w.Step();
  EXPECT_TRUE(Shows(w, 1, 0, 3));
  EXPECT_FALSE(Shows(w, 2, 0, 3));
  w.Step();
  EXPECT_TRUE(Shows(w, 2, 0, 3));
  w.Step();
  EXPECT_TRUE(Shows(w, 2, 1, 3));
  EXPECT_FALSE(Shows(w, 3, 0, 3)) << "white tiles stop the fill";
  (void)p;
}

TEST(Claim, AMarkedWallTakesTheKindAndHopsWhenReached) {
  BoardWorld w(0.025);
  w.Build({"#.#", ".##"});
  AddCharacter(w.Engine(), ColorID::blue, {{{0, 0}}}, {Mask(3, 2, {{1, 0}, {0, 1}}, Color::Green())});
  w.Step();
  EXPECT_EQ(w.TileAt(1, 0)->ID, 3);
  EXPECT_EQ(w.TileAt(0, 1)->ID, 3);
  EXPECT_TRUE(Shows(w, 1, 0, 3));
  EXPECT_TRUE(Shows(w, 0, 1, 3));
  w.Step(3);
  EXPECT_EQ(w.TileAt(2, 0)->ID, 1) << "an unmarked wall stops the fill";
  EXPECT_FALSE(Shows(w, 2, 0, 3));
}

TEST(Claim, HolesStopTheFill) {
  BoardWorld w(0.025);
  w.Build({".?.", "..."});
  // From (0, 1) the way right is the hole at (1, 1) and the way down is a white tile, so the
  // claimed cells at column 2 keep their old look. The mark on the hole itself has no tile to
  // change.
  AddCharacter(w.Engine(), ColorID::blue, {{{0, 1}}},
               {Mask(3, 2, {{1, 1}, {2, 1}, {2, 0}}, Color::Green())});
  w.Step(5);
  EXPECT_EQ(w.TileAt(1, 1), nullptr);
  EXPECT_EQ(w.TileAt(2, 1)->ID, 3);
  EXPECT_FALSE(Shows(w, 2, 1, 3)) << "not reachable around the hole";
}

// ---- death ------------------------------------------------------------------------------------

TEST(Death, AfterDieWaitTheDeathCellShowsTheDeathColourAndWhiteSpreadsInWaves) {
  BoardWorld w(0.025);
  w.Build(Blank(5, 1));
  auto& p = AddCharacter(w.Engine(), ColorID::blue, {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}});
  p.speed = 40;
  p.isDeadAfterReplay = true;
  p.dieWait = 1;  // from frame 9 (0.225 s) the wait ends in frame 49 (1.225 s)
  p.deathPosition = Vec2(2, 0);
  p.deathColor = ColorID::black;
  w.Step(9);  // arrives at (4, 0): the last stage ends and it dies
  ASSERT_TRUE(p.didFinish);
  for (int x = 0; x < 5; ++x) EXPECT_EQ(w.TileAt(x, 0)->ID, 3);
  EXPECT_EQ(p.checkedTiles.Count(), 0);
  w.Step(39);
  EXPECT_NE(w.ViewAt(2, 0)->ShownColor(), w.builder->colors[1]) << "not before dieWait";
  EXPECT_EQ(w.TileAt(1, 0)->ID, 3);
  // Frame 49 recolours the death cell and also runs the first wave, which whitens columns 1 and 3.
  // Columns 0 and 4 follow one frame later.
  w.Step();
  EXPECT_EQ(w.ViewAt(2, 0)->ShownColor(), w.builder->colors[1]) << "set at once, no hop";
  EXPECT_EQ(w.TileAt(2, 0)->ID, 3) << "the death cell keeps its kind";
  EXPECT_EQ(w.TileAt(1, 0)->ID, 0);
  EXPECT_EQ(w.TileAt(3, 0)->ID, 0);
  EXPECT_TRUE(Shows(w, 1, 0, 0));
  EXPECT_EQ(w.TileAt(0, 0)->ID, 3);
  EXPECT_EQ(w.TileAt(4, 0)->ID, 3);
  w.Step();
  EXPECT_EQ(w.TileAt(0, 0)->ID, 0);
  EXPECT_EQ(w.TileAt(4, 0)->ID, 0);
  w.Step(3);
  EXPECT_EQ(w.ViewAt(2, 0)->ShownColor(), w.builder->colors[1]) << "waves coming back re-show it";
  EXPECT_EQ(p.RoutineCount(), 0);
}

// The claim changes the kinds of all marked tiles in one go, but its waves are routines, and dying
// stops them. The wait for the death fill has to start after that stop, or it would be stopped
// too; it is the one routine left.
TEST(Death, DieStopsTheLastClaimAfterItsBurst) {
  BoardWorld w(0.025);
  w.Build(Blank(4, 1));
  auto& p = AddCharacter(w.Engine(), ColorID::blue, {{{0, 0}}},
                         {Mask(4, 1, {{1, 0}, {2, 0}, {3, 0}}, Color::Green())});
  p.isDeadAfterReplay = true;
  p.dieWait = 10;
  w.Step(5);
  for (int x = 1; x < 4; ++x) EXPECT_EQ(w.TileAt(x, 0)->ID, 3) << "every marked kind changed";
  EXPECT_TRUE(Shows(w, 1, 0, 3)) << "the burst's hop";
  EXPECT_FALSE(Shows(w, 2, 0, 3)) << "the next waves were stopped";
  EXPECT_EQ(p.RoutineCount(), 1) << "only the wait before the death fill";
}

// The cell at (1, 0) has kind 0, not the character's 3. The death fill must start there without
// testing its kind, or the tiles on both sides would stay blue.
TEST(Death, AWhiteDeathCellIsStillTheSeed) {
  BoardWorld w(0.025);
  w.Build(Blank(3, 1));
  auto& p = AddCharacter(w.Engine(), ColorID::blue, {{{0, 0}}}, {Mask(3, 1, {{2, 0}}, Color::Green())});
  p.isDeadAfterReplay = true;
  p.dieWait = 0;
  p.deathPosition = Vec2(1, 0);  // white: between the character's two tiles
  p.deathColor = ColorID::red;
  w.Step(3);
  EXPECT_EQ(w.ViewAt(1, 0)->ShownColor(), w.builder->colors[2]);
  EXPECT_EQ(w.TileAt(1, 0)->ID, 0);
  EXPECT_EQ(w.TileAt(0, 0)->ID, 0);
  EXPECT_EQ(w.TileAt(2, 0)->ID, 0);
}

TEST(Death, ADeathPositionOffTheBoardChangesNothingAndAFractionalOneIsAnOrdinaryCell) {
  // (-1, 0) touches the blue tile at (0, 0), yet the fill does not enter the board from outside.
  // (0.5, 0) equals no cell, so no tile is spared as the death cell and both turn white.
  struct Case {
    Vec2 death;
    int whiteTiles;  // of the character's two tiles
  } cases[] = {{Vec2(-1, 0), 0}, {Vec2(9, 9), 0}, {Vec2(0.5f, 0), 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.death.x);
    BoardWorld w(0.025);
    w.Build(Blank(2, 1));
    auto& p = AddCharacter(w.Engine(), ColorID::blue, {{{0, 0}}}, {Mask(2, 1, {{1, 0}}, Color::Green())});
    p.isDeadAfterReplay = true;
    p.dieWait = 0;
    p.deathPosition = c.death;
    w.Step(6);
    const int white = (w.TileAt(0, 0)->ID == 0) + (w.TileAt(1, 0)->ID == 0);
    EXPECT_EQ(white, c.whiteTiles);
  }
}

// Blue's death cell (1, 0) borders green's (2, 0). The death fill follows the dying character's
// kind, so it stops at kind 4, and the death cell alone keeps kind 3.
TEST(Death, TwoCharactersSideBySideKeepTheirOwnTiles) {
  BoardWorld w(0.025);
  w.Build(Blank(4, 2));
  auto& blue = AddCharacter(w.Engine(), ColorID::blue, {{{0, 0}, {1, 0}}},
                            {Mask(4, 2, {{0, 1}, {1, 1}}, Color::Green())}, "Blue");
  auto& green = AddCharacter(w.Engine(), ColorID::green, {{{2, 0}, {3, 0}}},
                             {Mask(4, 2, {{2, 1}, {3, 1}}, Color::Blue())}, "Green");
  blue.isDeadAfterReplay = true;
  blue.dieWait = 0.1f;
  blue.deathPosition = Vec2(1, 0);
  w.Step(40);
  for (int x = 0; x < 2; ++x) {
    for (int y = 0; y < 2; ++y) EXPECT_EQ(w.TileAt(x, y)->ID, x == 1 && y == 0 ? 3 : 0);
  }
  for (int x = 2; x < 4; ++x) {
    for (int y = 0; y < 2; ++y) {
      EXPECT_EQ(w.TileAt(x, y)->ID, 4);
      EXPECT_TRUE(Shows(w, x, y, 4));
    }
  }
  EXPECT_TRUE(green.didFinish);
}

// ---- the visiting order, against fills written as nested routine starts -----------------------

// The same board as plain arrays, filled by one routine per visit with nested starts: the
// behaviour the character's fills must match wave for wave.
struct ModelBoard {
  // Cells are stored column by column, so the vectors must be filled with x in the outer loop and
  // y in the inner one. With h = 7, cell (2, 3) is at 2 x 7 + 3 = 17. The fields visited and added
  // mirror the character's checkedTiles and its count.
  int w = 0, h = 0;
  std::vector<int> id;      // -1: a hole
  std::vector<int> latest;  // what each tile shows
  std::vector<char> visited;
  std::int64_t added = 0;
  [[nodiscard]] int At(int x, int y) const { return x * h + y; }
};

// Owns the model's routines, so they can be counted and stopped apart from the character's.
class ModelHost : public engine::Component {};

// One visit: it marks its cell before any wait, so other visits turn back there and the fill ends.
// A cell already showing c does not wait, which lets a run of such cells pass in one frame. The
// order right, left, up, down decides who reaches a cell first. The board comes by pointer because
// all visits must share one visited list.
engine::Routine ModelFill(ModelBoard* b, int x, int y, int c) {
  if (x < 0 || y < 0 || x >= b->w || y >= b->h) co_return;
  const int i = b->At(x, y);
  if (b->id[i] != c || b->visited[i]) co_return;
  b->visited[i] = 1;
  ++b->added;
  if (b->latest[i] != c) {
    b->latest[i] = c;
    co_await engine::WaitForSeconds{0.02f};
  }
  co_await engine::Start(ModelFill(b, x + 1, y, c));
  co_await engine::Start(ModelFill(b, x - 1, y, c));
  co_await engine::Start(ModelFill(b, x, y + 1, c));
  co_await engine::Start(ModelFill(b, x, y - 1, c));
}

TEST(FillOrder, WavesVisitedListsAndStopsMatchNestedStarts) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    // Widths 9 to 12 and heights 7 to 9 give 12 pairs, and the 12 rounds meet each pair once.
    const int W = 9 + round % 4, H = 7 + round % 3;
    BoardWorld w(1.0 / 60.0);
    std::vector<std::string> rows(H, std::string(W, '.'));
    std::uniform_int_distribution<int> pick(0, 9);
    for (auto& r : rows) {
      for (char& ch : r) ch = pick(rng) < 6 ? 'B' : (pick(rng) < 2 ? '?' : '.');
    }
    w.Build(rows);
    auto& p = AddCharacter(w.Engine(), ColorID::blue, {{{0, 0}}});
    p.recordedStages.clear();  // the fills are driven by hand below; the route stays idle
    p.isRecording = true;
    w.Step();

    ModelBoard m;
    m.w = W;
    m.h = H;
    for (int x = 0; x < W; ++x) {
      for (int y = 0; y < H; ++y) {
        const hopfill::Tile* t = w.TileAt(x, y);
        m.id.push_back(t ? t->ID : -1);
        // Some tiles of the colour show it already, some do not.
        const int shown = t && t->ID == 3 && pick(rng) < 5 ? 0 : (t ? t->ID : 0);
        if (t) w.ViewAt(x, y)->SetLatestID(shown);
        m.latest.push_back(shown);
      }
    }
    m.visited.assign(m.id.size(), 0);
    auto& model = w.Engine().CreateObject("Model").AddComponent<ModelHost>();

    std::uniform_int_distribution<int> cx(0, W - 1), cy(0, H - 1);
    for (int frame = 0; frame < 90; ++frame) {
      const int action = pick(rng);
      // Both sides get the same start, clear or stop before the shared Step, so their waits run on
      // the same clock. Frame 0 starts a fill whatever was drawn. Clearing does not stop waiting
      // visits, so tiles may be visited again while older waves still run.
      if (action == 0 || frame == 0) {  // a claim fill from a random cell, as a stage end does
        const int x = cx(rng), y = cy(rng);
        p.StartRoutine(p.FloodFill(x, y, 3));
        model.StartRoutine(ModelFill(&m, x, y, 3));
      } else if (action == 1) {  // the frame step empties the list
        p.checkedTiles.Clear();
        m.visited.assign(m.id.size(), 0);
        m.added = 0;
      } else if (action == 2 && frame % 7 == 0) {  // death stops every routine
        p.StopAllRoutines();
        model.StopAllRoutines();
      }
      w.Step();
      ASSERT_EQ(p.checkedTiles.Count(), m.added) << "frame " << frame;
      for (int x = 0; x < W; ++x) {
        for (int y = 0; y < H; ++y) {
          const int i = m.At(x, y);
          if (m.id[i] < 0) continue;
          ASSERT_EQ(w.ViewAt(x, y)->LatestID(), m.latest[i]) << x << "," << y << " frame " << frame;
          ASSERT_EQ(p.checkedTiles.Contains(*w.TileAt(x, y)), m.visited[i] != 0)
              << x << "," << y << " frame " << frame;
        }
      }
      // Equal counts catch a visit that is left waiting or ends too early even when no tile looks
      // different yet.
      ASSERT_EQ(p.RoutineCount(), model.RoutineCount()) << "frame " << frame;
    }
  }
}

// ---- a large board ----------------------------------------------------------------------------

TEST(Claim, A1024By1024BoardIsClaimedInOneFrame) {
  constexpr int kSide = 1024;
  BoardWorld w;
  // An all-blue map gives tiles of kind 3 that already show blue, so no visit waits and all
  // 1,048,576 tiles are crossed in one go.
  auto map = std::make_shared<engine::Texture>(
      kSide, kSide, std::vector<Color>(static_cast<std::size_t>(kSide) * kSide, Color::Blue()));
  const engine::ObjectTemplate bare = board_test::BareTileTemplate();
  w.AddBoard(map, board_test::ShownPalette(), &bare);
  auto& p = AddCharacter(w.Engine(), ColorID::blue, {{{0, 0}}},
                         {std::make_shared<engine::Texture>(kSide, kSide)});
  w.Step();
  ASSERT_TRUE(p.didFinish);
  // The burst ran through every tile (each already showing blue) before the list was emptied:
  // run it again by hand to count what it visits.
  p.StartRoutine(p.FloodFill(0, 0, 3));
  EXPECT_EQ(p.checkedTiles.Count(), std::int64_t{kSide} * kSide);
  EXPECT_TRUE(p.checkedTiles.Contains(*w.TileAt(kSide - 1, kSide - 1)));
  EXPECT_EQ(p.RoutineCount(), 0);
}

}  // namespace
