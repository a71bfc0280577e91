/*
 * Builds small boards from rows of characters and checks which cell the player stands on frame by
 * frame: a slide advances one tile a frame until a wall, a hole or the board's edge stops it. In
 * the key tests the board is built first, keys are tapped next, and Step then runs the frames that
 * read them. The finger tests replace the taps with a scripted input source, installed before the
 * board is built, and expect the same slides.
 */
#include <gtest/gtest.h>

#include "engine/input/input_script.hpp"
#include "tests/game/board/board_fixture.hpp"

namespace {

using board_test::BoardWorld;
using engine::Key;
using engine::Vec3;

// Row 3 of an 8 x 5 board: the player at column 2, a wall at column 6.
std::vector<std::string> Corridor() {
  // Strings run from the top row down: of five rows the first is y = 4, so R stands at (2, 3) with
  // a wall directly above it at (2, 4).
  return {"..#.....", "..R...#.", "........", "........", "........"};
}

// One slide with the cell expected after each frame. Where the last cell repeats the one before
// it, that frame found the way blocked, so movingAfter is false.
struct SlideCase {
  const char* what;
  std::vector<std::string> map;
  std::vector<Key> keys;  // going down together in the first frame
  std::vector<std::pair<int, int>> positions;  // after frame 1, 2, ...
  bool movingAfter;
};

class Slide : public ::testing::TestWithParam<SlideCase> {};

TEST_P(Slide, OneTilePerFrameUntilBlocked) {
  const SlideCase& c = GetParam();
  BoardWorld w;
  w.Build(c.map);
  hopfill::PlayerController* p = w.Player();
  ASSERT_NE(p, nullptr);
  for (Key k : c.keys) w.TapKey(k);
  for (std::size_t f = 0; f < c.positions.size(); ++f) {
    w.Step();
    EXPECT_EQ(p->xPosition, c.positions[f].first) << "frame " << f + 1;
    EXPECT_EQ(p->yPosition, c.positions[f].second) << "frame " << f + 1;
  }
  EXPECT_EQ(p->isMoving, c.movingAfter);
}

// From (2, 3) the D slide stands on columns 3, 4 and 5, and frame 4 ends it against the wall at 6.
// With W and D together the row stays 3, so D decides the direction.
INSTANTIATE_TEST_SUITE_P(
    Table, Slide,
    ::testing::Values(
        SlideCase{"right_to_the_wall", Corridor(), {Key::D}, {{3, 3}, {4, 3}, {5, 3}, {5, 3}}, false},
        SlideCase{"left_off_the_edge_at_column_0", {"R..", "..."}, {Key::A}, {{0, 1}}, false},
        SlideCase{"up_into_a_wall_above", Corridor(), {Key::W}, {{2, 3}}, false},
        SlideCase{"w_and_d_together_go_right", Corridor(), {Key::W, Key::D}, {{3, 3}, {4, 3}}, true},
        SlideCase{"down_to_the_edge", Corridor(), {Key::S}, {{2, 2}, {2, 1}, {2, 0}, {2, 0}}, false},
        SlideCase{"over_every_kind_but_walls", {"RBGY.#"}, {Key::D}, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 0}}, false},
        SlideCase{"not_into_a_hole", {"R.?."}, {Key::D}, {{1, 0}, {1, 0}}, false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(PlayerController, SlidingLeavesKindsAndColoursAlone) {
  BoardWorld w;
  w.Build({"RBGY.#"});
  w.TapKey(Key::D);
  w.Step(6);
  const int kinds[] = {2, 3, 4, 5, 0, 1};
  for (int x = 0; x < 6; ++x) {
    EXPECT_EQ(w.TileAt(x, 0)->ID, kinds[x]);
    EXPECT_EQ(w.ViewAt(x, 0)->LatestID(), kinds[x]);
  }
}

// A step closes the fraction f of the gap between the drawn position and the new cell: 0 + 0.5 x 1
// = 0.5, then 0.5 + 0.5 x (2 - 0.5) = 1.25. The cell itself changes at once, so xPosition is 2
// while the ball is still drawn at 1.25.
TEST(PlayerController, TheDrawnPositionEasesOnlyInFramesWithAStep) {
  BoardWorld w(0.1);
  w.Build({"R..#"});
  hopfill::PlayerController* p = w.Player();
  p->moveSpeed = 5;  // f = 0.5 per frame
  w.TapKey(Key::D);
  w.Step();
  EXPECT_NEAR(p->Transform().Position().x, 0.5f, 1e-5);
  w.Step();
  EXPECT_NEAR(p->Transform().Position().x, 1.25f, 1e-5);
  w.Step();  // blocked: the slide ends and the drawn position stays short of column 2
  EXPECT_FALSE(p->isMoving);
  EXPECT_NEAR(p->Transform().Position().x, 1.25f, 1e-5);
  EXPECT_EQ(p->xPosition, 2);
  EXPECT_FLOAT_EQ(p->Transform().Position().y, 1.0f);
  // With frame time x moveSpeed of 1 or more every step lands on its tile.
  p->moveSpeed = 10;
  w.TapKey(Key::A);
  w.Step();
  EXPECT_EQ(p->Transform().Position(), Vec3(1, 1, 0));
}

// Freezing keeps both isMoving and the direction, so the slide resumes to the right from column 1
// without a new key.
TEST(PlayerController, DoMoveFalseFreezesASlideThatGoesOnLater) {
  BoardWorld w;
  w.Build({"R...."});
  hopfill::PlayerController* p = w.Player();
  w.TapKey(Key::D);
  w.Step();
  p->doMove = false;
  w.TapKey(Key::A);  // not read while frozen
  w.Step(3);
  EXPECT_EQ(p->xPosition, 1);
  EXPECT_TRUE(p->isMoving);
  p->doMove = true;
  w.Step();
  EXPECT_EQ(p->xPosition, 2);
  EXPECT_EQ(p->direction, hopfill::PlayerController::Direction::right);
}

TEST(PlayerController, AKeyDuringASlideTurnsItFromTheNextStep) {
  BoardWorld w;
  w.Build({"....", "....", "R..."});
  hopfill::PlayerController* p = w.Player();
  w.TapKey(Key::D);
  w.Step();
  w.TapKey(Key::W);
  w.Step();
  EXPECT_EQ(p->xPosition, 1);
  EXPECT_EQ(p->yPosition, 1);
}

}  // namespace

namespace swipes {

struct SwipeCase {
  const char* what;
  std::vector<std::pair<float, float>> path;  // the finger's positions, one a frame, from (200, 400)
  std::pair<int, int> end;                     // where the ball rests
};

class Swipe : public ::testing::TestWithParam<SwipeCase> {};

// A finger on a 400 x 800 screen (a swipe is 0.06 of 400 = 24 pixels) over an open 9 x 9 board
// with the ball in its middle.
TEST_P(Swipe, AFingerSwipeSlidesAsItsKeyAndATapDoesNot) {
  const SwipeCase& c = GetParam();
  BoardWorld w;
  std::string frames = R"({"frame": 1, "screen": [400, 800]})";
  int frame = 2;
  const auto touch = [&](const char* phase, float x, float y) {
    // Frame 1 opens the list without a comma, so each touch entry brings its own in front. The
    // counter ends one past the last touch.
    frames += ", {\"frame\": " + std::to_string(frame++) + ", \"touches\": [{\"id\": 0, \"phase\": \"" +
              phase + "\", \"position\": [" + std::to_string(x) + ", " + std::to_string(y) + "]}]}";
  };
  touch("began", 200, 400);
  for (const auto& [x, y] : c.path) touch("moved", x, y);
  touch("ended", c.path.empty() ? 200 : c.path.back().first, c.path.empty() ? 400 : c.path.back().second);
  w.Engine().SetInputSource(std::make_unique<engine::ScriptedInput>(
      engine::ParseInputScript(R"({"version": 1, "frames": [)" + frames + "]}", "swipe.json")));
  w.Build({".........", ".........", ".........", ".........", "....R....", ".........",
           ".........", ".........", "........."});
  hopfill::PlayerController* p = w.Player();
  ASSERT_NE(p, nullptr);
  // The 12 extra frames let the slide finish after the finger lifts; from (4, 4) an edge is four
  // tiles away.
  w.Step(frame + 12);
  EXPECT_EQ(p->xPosition, c.end.first);
  EXPECT_EQ(p->yPosition, c.end.second);
}

// The short swipe ends 20 pixels across and 15 up: 25 in a straight line, yet under 24 on either
// axis, so it must not count. In the last case a second slide downward would take the ball off row
// 4.
INSTANTIATE_TEST_SUITE_P(
    Table, Swipe,
    ::testing::Values(
        SwipeCase{"a_tap_slides_nothing", {}, {4, 4}},
        SwipeCase{"short_of_the_distance_slides_nothing", {{210, 410}, {220, 415}}, {4, 4}},
        SwipeCase{"right", {{215, 402}, {240, 405}}, {8, 4}},
        SwipeCase{"left", {{170, 400}}, {0, 4}},
        SwipeCase{"up_the_screen_is_up_the_board", {{203, 430}}, {4, 8}},
        SwipeCase{"down", {{190, 360}}, {4, 0}},
        SwipeCase{"one_slide_per_swipe_however_it_turns_on", {{240, 400}, {240, 300}}, {8, 4}}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace swipes
