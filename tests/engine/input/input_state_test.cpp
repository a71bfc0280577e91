/*
 * Checks how InputState turns touches into mouse button 0 and the mouse position. Frames run in a
 * fixed order: BeginFrame, then that frame's touches or mouse events, then ResolvePrimaryTouch,
 * and after that the button and position are read. One test drives a table of finger sequences
 * through this order; the other reports a single press both as a touch and as a mouse event.
 */
#include "engine/input/input_state.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::InputState;
using engine::Touch;
using engine::TouchPhase;
using engine::Vec2;

// down and up are edges that last one frame, while held lasts from press to release. All three are
// true together when one finger replaces another within a frame.
struct Expect {
  bool down, held, up;
  Vec2 mouse;
};

// Frames of touches (each frame starts with BeginFrame), and what mouse button 0 reads after
// each frame.
struct Case {
  const char* what;
  std::vector<std::vector<Touch>> frames;
  // Needs an entry for each entry of frames, since the loop reads both with the same index.
  std::vector<Expect> after;
};

TEST(InputStateTouchAsMouse, TheFirstTouchIsThePrimaryButton) {
  const Case cases[] = {
      {"a tap presses, moves and releases the button",
       {{{0, TouchPhase::Began, {10, 20}, {}}},
        {{0, TouchPhase::Moved, {15, 25}, {5, 5}}},
        {},
        {{0, TouchPhase::Ended, {16, 26}, {1, 1}}},
        {}},
       {{true, true, false, {10, 20}},
        {false, true, false, {15, 25}},
        {false, true, false, {15, 25}},
        {false, false, true, {16, 26}},
        {false, false, false, {16, 26}}}},
      {"a second finger never moves or releases the mouse",
       {{{3, TouchPhase::Began, {1, 1}, {}}},
        {{4, TouchPhase::Began, {50, 50}, {}}},
        {{4, TouchPhase::Moved, {60, 60}, {}}, {4, TouchPhase::Ended, {60, 60}, {}}},
        {{3, TouchPhase::Canceled, {2, 2}, {}}}},
       {{true, true, false, {1, 1}},
        {false, true, false, {1, 1}},
        {false, true, false, {1, 1}},
        {false, false, true, {2, 2}}}},
      {"a finger that lands as the primary one lifts takes over in that frame",
       {{{0, TouchPhase::Began, {1, 1}, {}}},
        {{1, TouchPhase::Began, {9, 9}, {}}, {0, TouchPhase::Ended, {2, 2}, {}}},
        {{1, TouchPhase::Moved, {8, 8}, {}}},
        {{1, TouchPhase::Ended, {8, 8}, {}}}},
       {{true, true, false, {1, 1}},
        {true, true, true, {9, 9}},
        {false, true, false, {8, 8}},
        {false, false, true, {8, 8}}}},
      {"a finger that landed while another was down does not take over when the first lifts",
       {{{0, TouchPhase::Began, {1, 1}, {}}},
        {{1, TouchPhase::Began, {9, 9}, {}}},
        {{0, TouchPhase::Ended, {1, 1}, {}}},
        {{1, TouchPhase::Moved, {8, 8}, {}}},
        {{1, TouchPhase::Ended, {8, 8}, {}}},
        {{2, TouchPhase::Began, {7, 7}, {}}}},
       {{true, true, false, {1, 1}},
        {false, true, false, {1, 1}},
        {false, false, true, {1, 1}},
        {false, false, false, {1, 1}},
        {false, false, false, {1, 1}},
        {true, true, false, {7, 7}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh state for each case: the last case ends with finger 2 still down, and such a finger
    // must not leak into another case.
    InputState s;
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      SCOPED_TRACE(i);
      s.BeginFrame();
      for (const Touch& t : c.frames[i]) s.SetTouch(t);
      // Comes after all touches of the frame. In the takeover case the new finger's Began is
      // listed before the old one's Ended, so the outcome depends on both.
      s.ResolvePrimaryTouch();
      EXPECT_EQ(s.GetMouseButtonDown(0), c.after[i].down);
      EXPECT_EQ(s.GetMouseButton(0), c.after[i].held);
      EXPECT_EQ(s.GetMouseButtonUp(0), c.after[i].up);
      EXPECT_EQ(s.MousePosition(), c.after[i].mouse);
    }
  }
}

// A source that reports the same finger as the mouse too (SDL does) must not press twice.
TEST(InputStateTouchAsMouse, AMousePressOfTheSameFingerPressesOnce) {
  InputState s;
  s.BeginFrame();
  s.SetMousePosition({5, 5});
  // The mouse reports first on the press and last on the release below, so both orders are
  // covered.
  s.PressMouse(0);
  s.SetTouch({0, TouchPhase::Began, {5, 5}, {}});
  s.ResolvePrimaryTouch();
  EXPECT_TRUE(s.GetMouseButtonDown(0));
  s.BeginFrame();
  s.SetTouch({0, TouchPhase::Ended, {5, 5}, {}});
  s.ReleaseMouse(0);
  s.ResolvePrimaryTouch();
  EXPECT_TRUE(s.GetMouseButtonUp(0));
  EXPECT_FALSE(s.GetMouseButton(0));
  // A frame without input: a second press or release left over from the double report would show
  // here as a late edge.
  s.BeginFrame();
  EXPECT_FALSE(s.GetMouseButtonDown(0));
  EXPECT_FALSE(s.GetMouseButtonUp(0));
}

}  // namespace
