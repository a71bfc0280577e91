/*
 * Checks the JSON input script: how it is parsed, how faults are reported, how it is written back,
 * and how it plays. Parsing tests compare the resulting structure or the error text, and
 * round-trip tests write a script and require an equal one after reading. Playback tests turn a
 * parsed script into a source and compare the state on each frame, first by polling it directly
 * and then through the engine's own input. Numbers are mostly compared exactly, because a replay
 * has to repeat a run without drift.
 */
#include "engine/input/input_script.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.hpp"
#include "tests/common/test_world.hpp"
#include "tests/engine/input/input_test_util.hpp"

namespace {

using engine::InputScript;
using engine::InputScriptError;
using engine::Key;
using engine::ParseInputScript;
using engine::ScriptedInput;
using engine::TouchPhase;
using engine::Vec2;

TEST(InputScript, ReadsEveryField) {
  const InputScript s = engine::LoadInputScript(testing_world::TestData("input/every_field.json"));
  EXPECT_EQ(s.screenWidth, 720);
  EXPECT_EQ(s.screenHeight, 1280);
  EXPECT_EQ(s.endFrame, 30);
  // LastFrame follows the stated end frame, which may lie beyond the last frame listed.
  EXPECT_EQ(s.LastFrame(), 30);
  ASSERT_EQ(s.frames.size(), 3u);

  const engine::ScriptFrame& a = s.frames[0];
  EXPECT_EQ(a.frame, 3);
  EXPECT_EQ(a.keysDown, (std::vector<Key>{Key::W, Key::Space}));
  EXPECT_EQ(a.keysUp, (std::vector<Key>{Key::W}));
  // W is pressed and released in this frame, so the two lists alone cannot tell how it ends; the
  // held list says it stays down. Space is only pressed and needs no entry. Mouse button 2 follows
  // the same rule below.
  EXPECT_EQ(a.keysHeld, (std::vector<Key>{Key::W}));
  ASSERT_TRUE(a.mousePosition.has_value());
  EXPECT_EQ(*a.mousePosition, Vec2(10.5f, 20.0f));
  EXPECT_EQ(a.mouseDown, (std::vector<int>{0, 2}));
  EXPECT_EQ(a.mouseUp, (std::vector<int>{1, 2}));
  EXPECT_EQ(a.mouseHeld, (std::vector<int>{2}));
  EXPECT_FLOAT_EQ(a.mouseX, -0.25f);
  ASSERT_EQ(a.touches.size(), 2u);
  // A touch without a delta stays unset instead of becoming zero, so playback can tell "not given"
  // from "did not move", as the next touch with its own delta shows.
  EXPECT_EQ(a.touches[0], (engine::ScriptTouch{0, TouchPhase::Began, Vec2(1, 2), std::nullopt}));
  EXPECT_EQ(a.touches[1], (engine::ScriptTouch{5, TouchPhase::Moved, Vec2(3, 4), Vec2(-1, 0.5f)}));

  EXPECT_EQ(s.frames[1].frame, 4);
  EXPECT_EQ(s.frames[1].screen, std::make_pair(1280, 720));
  // A frame may be listed with nothing but its number.
  EXPECT_TRUE(s.frames[2].Empty());
}

TEST(InputScript, ABrokenScriptIsRefusedWithWhereAndWhat) {
  struct Case {
    const char* text;
    const char* message;  // the whole line after "f.json"
  };
  // Each message gives line and column, both counted from 1, then the JSON pointer and the reason.
  // For a faulty field the column is that of its key: in the frame -1 case it is 28, where "frame"
  // begins, not where the value stands. For a list element it is the element itself, as with "ww"
  // at 54, and for a missing field it is the opening brace of the object that lacks it, 27 in the
  // case with only "keys_down".
  const Case cases[] = {
      {R"({"version": 1, "frames": [{"frame": 1, "keys_down": ["ww"]}]})",
       ":1:54 (/frames/0/keys_down/0): unknown key \"ww\""},
      {"{\"version\": 1,\n \"frames\": [{\"frame\": 1, \"color\": 3}]}",
       ":2:26 (/frames/0/color): unknown field \"color\" (expected one of: frame, dt, "
       "screen, keys_down, keys_up, keys_held, mouse, touches)"},
      {R"({"version": 1, "frames": [], "speed": 2})",
       ":1:30 (/speed): unknown field \"speed\" (expected one of: version, screen, dt, "
       "end_frame, frames)"},
      {R"({"version": 1, "frames": [{"frame": -1}]})",
       ":1:28 (/frames/0/frame): expected a frame number, in 1 to 16777216"},
      {R"({"version": 1, "frames": [{"frame": 0}]})",
       ":1:28 (/frames/0/frame): expected a frame number, in 1 to 16777216"},
      {R"({"version": 1, "frames": [{"frame": 4}, {"frame": 4}]})",
       ":1:42 (/frames/1/frame): frame 4 does not come after frame 4"},
      {R"({"version": 1, "frames": [{"frame": 4}, {"frame": 2}]})",
       ":1:42 (/frames/1/frame): frame 2 does not come after frame 4"},
      {R"({"version": 1, "frames": [{"frame": 1.5}]})",
       ":1:28 (/frames/0/frame): expected a frame number, found a number with a fraction"},
      {R"({"version": 1, "frames": [{"frame": "1"}]})",
       ":1:28 (/frames/0/frame): expected a frame number, found a text"},
      {R"({"version": 1, "frames": [{"keys_down": []}]})",
       ":1:27 (/frames/0): missing field \"frame\""},
      {R"({"version": 1, "frames": {}})",
       ":1:16 (/frames): expected a list of frames, found an object"},
      {R"({"frames": []})", ":1:1 (/): missing field \"version\""},
      {R"({"version": 2, "frames": []})",
       ":1:2 (/version): unsupported version 2 (this build reads 1)"},
      {R"([])", ":1:1 (/): expected an input script object, found a list"},
      {R"({"version": 1, "screen": [0, 10], "frames": []})",
       ":1:27 (/screen/0): expected a width in pixels, in 1 to 16384"},
      {R"({"version": 1, "screen": [10], "frames": []})",
       ":1:16 (/screen): expected the screen size as [width, height], found a list"},
      {R"({"version": 1, "end_frame": 3, "frames": [{"frame": 5}]})",
       ":1:16 (/end_frame): the end frame 3 comes before the last listed frame 5"},
      {R"({"version": 1, "frames": [{"frame": 1, "keys_up": "w"}]})",
       ":1:40 (/frames/0/keys_up): expected a list of key names, found a text"},
      {R"({"version": 1, "frames": [{"frame": 1, "keys_up": [3]}]})",
       ":1:52 (/frames/0/keys_up/0): expected a key name, found an integer"},
      {R"({"version": 1, "frames": [{"frame": 1, "mouse": {"down": [3]}}]})",
       ":1:59 (/frames/0/mouse/down/0): expected a mouse button (0, 1 or 2), in 0 to 2"},
      {R"({"version": 1, "frames": [{"frame": 1, "mouse": {"wheel": 1}}]})",
       ":1:50 (/frames/0/mouse/wheel): unknown field \"wheel\" (expected one of: position, down, "
       "up, held, x_axis)"},
      {R"({"version": 1, "frames": [{"frame": 1, "keys_down": ["a"], "keys_held": ["a"]}]})",
       ":1:74 (/frames/0/keys_held/0): \"a\" is not in both keys_down and keys_up of this frame"},
      {R"({"version": 1, "frames": [{"frame": 1, "mouse": {"down": [1], "up": [1], "held": [2]}}]})",
       ":1:83 (/frames/0/mouse/held/0): button 2 is not in both down and up of this frame"},
      {R"({"version": 1, "frames": [{"frame": 1, "mouse": {"position": [1, 1e39]}}]})",
       ":1:66 (/frames/0/mouse/position/1): the number is too large"},
      {R"({"version": 1, "frames": [{"frame": 1, "mouse": {"x_axis": true}}]})",
       ":1:50 (/frames/0/mouse/x_axis): expected a number, found true or false"},
      {R"({"version": 1, "frames": [{"frame": 1, "touches": [{"id": 0, "phase": "lifted", "position": [0, 0]}]}]})",
       ":1:62 (/frames/0/touches/0/phase): unknown touch phase \"lifted\" (expected began, moved, "
       "stationary, ended or canceled)"},
      {R"({"version": 1, "frames": [{"frame": 1, "touches": [{"id": 0, "phase": "began"}]}]})",
       ":1:52 (/frames/0/touches/0): missing field \"position\""},
      {R"({"version": 1, "frames": [{"frame": 1, "touches": [{"id": 0, "phase": "began", "position": [0, 0]}, {"id": 0, "phase": "ended", "position": [0, 0]}]}]})",
       ":1:101 (/frames/0/touches/1): finger 0 appears twice in this frame"},
      {R"({"version": 1, "frames": [{"frame": 1, "touches": [{"id": 99999999999, "phase": "began", "position": [0, 0]}]}]})",
       ":1:53 (/frames/0/touches/0/id): expected a finger id, in -2147483648 to 2147483647"},
      {R"({"version": 1, "version": 1, "frames": []})",
       ":1:16 (/version): duplicate key \"version\""},
      {R"({"version": 1, "frames": [)", ":1:27: syntax error"},
      // A frame past the last a run may have would be a run that never ends.
      {R"({"version": 1, "frames": [{"frame": 2147483648}]})",
       ":1:28 (/frames/0/frame): expected a frame number, in 1 to 16777216"},
      {R"({"version": 1, "frames": [{"frame": 9223372036854775807}]})",
       ":1:28 (/frames/0/frame): expected a frame number, in 1 to 16777216"},
      {R"({"version": 1, "end_frame": 16777217, "frames": []})",
       ":1:16 (/end_frame): expected a frame number, in 0 to 16777216"},
      {R"({"version": 1, "dt": 0, "frames": []})",
       ":1:16 (/dt): expected a time step in seconds, above 0 and at most 60"},
      {R"({"version": 1, "dt": "fast", "frames": []})",
       ":1:16 (/dt): expected a time step in seconds, found a text"},
      {R"({"version": 1, "frames": [{"frame": 1, "dt": -0.5}]})",
       ":1:40 (/frames/0/dt): expected a time step in seconds, above 0 and at most 60"},
      {R"({"version": 1, "frames": [{"frame": 1, "dt": 61}]})",
       ":1:40 (/frames/0/dt): expected a time step in seconds, above 0 and at most 60"},
  };
  for (const Case& c : cases) {
    // Prints the script text along with a failure, since all cases share the same checks.
    SCOPED_TRACE(c.text);
    try {
      (void)ParseInputScript(c.text, "f.json");
      // Reached only when parsing did not throw. It records the failure without stopping, so the
      // remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const InputScriptError& e) {
      const std::string what = e.what();
      // Searching backwards from position 0 can match only at the very start, so this is a test
      // for a prefix: the file name followed by the expected message.
      EXPECT_EQ(what.rfind(std::string("f.json") + c.message, 0), 0u) << what;
    }
  }
}

TEST(InputScript, AMissingFileNamesTheFile) {
  const std::string path = testing_world::TestData("input/no_such_script.json");
  try {
    (void)engine::LoadInputScript(path);
    ADD_FAILURE() << "accepted";
  } catch (const InputScriptError& e) {
    // Only the path is required in the text; the rest of the wording is left open.
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
}

TEST(InputScript, WritingAndReadingBackGivesTheSameScript) {
  InputScript s = engine::LoadInputScript(testing_world::TestData("input/every_field.json"));
  s.frames[0].mouseX = 0.1f;  // shortest form reads back exactly
  // One third has no short decimal form, and 1e-30 is so small that fixed notation with few digits
  // would lose it.
  s.frames[0].touches[1].position = Vec2(1.0f / 3.0f, 1e-30f);
  // The first value is close to the largest finite float, and 16777215 is 2^24 - 1, which uses all
  // 24 bits of a float's precision.
  s.frames[1].mousePosition = Vec2(-3.4e38f, 16777215.0f);
  const std::string text = engine::InputScriptToJson(s);
  EXPECT_EQ(ParseInputScript(text, "again.json"), s) << text;
  // The closing brace is part of the search, so a longer number that merely starts with 0.1 does
  // not match. It also ties the test to "x_axis" being written last in its object.
  EXPECT_NE(text.find("\"x_axis\":0.1}"), std::string::npos)
      << "floats are written short: " << text;

  // A script with nothing set must come back equal too, without gaining a screen size or frames.
  InputScript empty;
  EXPECT_EQ(ParseInputScript(engine::InputScriptToJson(empty), "empty.json"), empty);

  // Time steps come back as the same doubles, so a replay steps exactly as the run did.
  InputScript timed;
  timed.timeStep = 1.0 / 60.0;
  // The end lies past the only listed frame, so it has to be written on its own.
  timed.endFrame = 9;
  timed.frames.push_back({});
  timed.frames[0].frame = 3;
  timed.frames[0].timeStep = 0.1 + 0.2;  // 0.30000000000000004
  const InputScript back = ParseInputScript(engine::InputScriptToJson(timed), "timed.json");
  EXPECT_EQ(back, timed);
  // A frame without its own step, listed or not, takes the script's. Frame 3 has its own, and
  // frame 4 falls back again, so a frame's step does not carry over to the next.
  EXPECT_EQ(back.TimeStepOf(1), 1.0 / 60.0);
  EXPECT_EQ(back.TimeStepOf(3), 0.1 + 0.2);
  EXPECT_EQ(back.TimeStepOf(4), 1.0 / 60.0);
  // A script of before time steps leaves the frame time to the runner.
  EXPECT_EQ(ParseInputScript(R"({"version": 1, "frames": [{"frame": 2}]})", "old.json").TimeStepOf(2),
            std::nullopt);
}

TEST(ScriptedInput, PlaysEventsOnTheirFramesAndHoldsBetween) {
  const InputScript s = ParseInputScript(R"({"version": 1, "screen": [300, 600], "frames": [
      {"frame": 2, "keys_down": ["w", "a"], "mouse": {"position": [5, 6], "down": [1], "x_axis": 2}},
      {"frame": 4, "keys_up": ["w"], "keys_down": ["s"], "mouse": {"up": [1]},
       "touches": [{"id": 3, "phase": "began", "position": [10, 10]}]},
      {"frame": 5, "keys_down": ["a", "q", "e"], "keys_up": ["a", "q", "e"], "keys_held": ["a", "e"],
       "touches": [{"id": 3, "phase": "moved", "position": [14, 7]}]},
      {"frame": 6, "touches": [{"id": 3, "phase": "ended", "position": [14, 7], "delta": [0, 0]}],
       "screen": [600, 300]}
    ]})",
                                         "t.json");
  // Frame 4 releases one key and presses another, while frame 5 has keys going down and up at
  // once. The finger begins at (10, 10) and moves to (14, 7) with no delta given, so the state
  // must show the difference, (4, -3). Its last touch gives a delta of zero outright.
  ScriptedInput input(s);
  // Eight frames are run, two past the last one listed, to show that held keys and the mouse
  // position stay once the script is over.
  const std::vector<std::string> states = input_test::Run(input, 8);
  // The text for no button active. The three digits after each button stand for held, down and up,
  // and the numbers -1 and 3 lie outside the 0 to 2 a script accepts.
  const std::string none = " -1:000 0:000 1:000 2:000 3:000";
  // One string per frame, starting at frame 1, before any event. Coordinates are in hexadecimal
  // floating point so that they compare exactly: 0x1.4p+2 is 1.25 * 4 = 5. Button 1 goes from 110
  // when pressed to 100 while held and 001 when released. The axis is back to 0 on frame 3 while
  // the position stays, and the touch is gone on the frame after it ended.
  const std::string expected[] = {
      "screen 300x600; held; down; up; buttons" + none + "; mouse 0x0p+0,0x0p+0 axis 0x0p+0",
      "screen 300x600; held a w; down a w; up; buttons -1:000 0:000 1:110 2:000 3:000; "
      "mouse 0x1.4p+2,0x1.8p+2 axis 0x1p+1",
      "screen 300x600; held a w; down; up; buttons -1:000 0:000 1:100 2:000 3:000; "
      "mouse 0x1.4p+2,0x1.8p+2 axis 0x0p+0",
      "screen 300x600; held a s; down s; up w; buttons -1:000 0:000 1:001 2:000 3:000"
      "; mouse 0x1.4p+2,0x1.8p+2 axis 0x0p+0; touch 3 began 0x1.4p+3,0x1.4p+3 d 0x0p+0,0x0p+0",
      // Down and up in one frame: "a" (held before) and "e" (not) end held, "q" is let go.
      "screen 300x600; held a e s; down a e q; up a e q; buttons" + none +
          "; mouse 0x1.4p+2,0x1.8p+2 axis 0x0p+0; touch 3 moved 0x1.cp+3,0x1.cp+2 d "
          "0x1p+2,-0x1.8p+1",
      "screen 600x300; held a e s; down; up; buttons" + none +
          "; mouse 0x1.4p+2,0x1.8p+2 axis 0x0p+0; touch 3 ended 0x1.cp+3,0x1.cp+2 d 0x0p+0,0x0p+0",
      "screen 600x300; held a e s; down; up; buttons" + none +
          "; mouse 0x1.4p+2,0x1.8p+2 axis 0x0p+0",
      "screen 600x300; held a e s; down; up; buttons" + none +
          "; mouse 0x1.4p+2,0x1.8p+2 axis 0x0p+0",
  };
  // Must hold before the loop, which indexes `expected` by the position in `states`.
  ASSERT_EQ(states.size(), std::size(expected));
  for (std::size_t i = 0; i < states.size(); ++i)
    EXPECT_EQ(states[i], expected[i]) << "frame " << i + 1;
  // With no end frame in the script, the last listed frame is the last one.
  EXPECT_EQ(input.LastFrame(), 6);
}

TEST(ScriptedInput, DrivesTheEnginesInputFromTheFirstFrame) {
  testing_world::TestWorld world;
  // The source is installed before the first step, so an event on frame 1 must already be seen
  // there.
  world.Engine().SetInputSource(std::make_unique<ScriptedInput>(ParseInputScript(
      R"({"version": 1, "frames": [{"frame": 1, "keys_down": ["space"]}, {"frame": 3, "keys_up": ["space"]}]})",
      "e.json")));
  std::vector<std::string> seen;
  // Sampled at the end of each frame, once the frame's input has been applied.
  world.Engine().AddFrameCallback(engine::FramePhase::EndOfFrame, [&] {
    // The parts are joined in a fixed order, so several can show in one frame: on frame 1 the key
    // is both newly down and held, giving "downheld". On frame 3 it is up and no longer held, and
    // on frame 4 nothing is left.
    seen.push_back(std::string(engine::Input::GetKeyDown(Key::Space) ? "down" : "") +
                   (engine::Input::GetKey(Key::Space) ? "held" : "") +
                   (engine::Input::GetKeyUp(Key::Space) ? "up" : ""));
  });
  world.Step(4);
  EXPECT_EQ(seen, (std::vector<std::string>{"downheld", "held", "up", ""}));
}

}  // namespace
