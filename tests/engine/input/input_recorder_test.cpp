/*
 * Records input while it is polled, then checks that the recording replays to the same state on
 * every frame. A recorder wraps a source, here a script, a seeded random generator or none, and a
 * shared helper runs it, saves, reloads, replays and compares one string per frame. The remaining
 * tests inspect the recording directly: which frames it keeps, how time steps are stored, and what
 * happens when a frame number repeats or a save fails. Tests that expect errors silence and clear
 * the shared log first.
 */
#include "engine/input/input_recorder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "engine/core/log.hpp"
#include "tests/common/test_world.hpp"
#include "tests/engine/input/input_test_util.hpp"

namespace {

namespace fs = std::filesystem;
using engine::InputRecorder;
using engine::InputState;
using engine::Key;
using engine::ScriptedInput;
using engine::Vec2;

/// Live-like input: arbitrary writer calls each frame, including the awkward ones (a key pressed
/// and released in one frame, a held key let go and pressed again, a finger updated twice, a
/// finger lifted and put down again, the screen turning), from a fixed seed.
class RandomSource : public engine::InputSource {
 public:
  explicit RandomSource(unsigned seed) : rng_(seed) {}

  // The frame number is ignored: what a call does depends only on the seed and the calls before
  // it, so a failing seed can be run again.
  bool Poll(std::int64_t, InputState& s) override {
    // Zero is possible, so some frames have no events at all and the recording has to cope with
    // gaps.
    const int events = Pick(0, 6);
    for (int i = 0; i < events; ++i) {
      switch (Pick(0, 9)) {
        case 0:
          s.PressKey(RandomKey());
          break;
        case 1:
          s.ReleaseKey(RandomKey());
          break;
        case 2: {
          const Key k = RandomKey();  // within one frame, in either order
          // The order decides the end state: press then release leaves the key up, release then
          // press leaves it held. Both kinds of event can fall in the same frame, so the recording
          // must also keep which way it ended.
          if (Pick(0, 1) == 0) {
            s.PressKey(k);
            s.ReleaseKey(k);
          } else {
            s.ReleaseKey(k);
            s.PressKey(k);
          }
          break;
        }
        case 3:
          (Pick(0, 1) == 0 ? s.PressMouse(Pick(0, 2)) : s.ReleaseMouse(Pick(0, 2)));
          break;
        case 4:
          s.SetMousePosition(Vec2(Real(), Real()));
          break;
        case 5:
          // Dividing by 7 gives long fractions, which must survive the saved text exactly.
          s.AddMouseX(Real() / 7.0f);
          break;
        case 6:
        case 7: {
          engine::Touch t;
          // With five possible ids and up to six events, one finger can be updated several times
          // in a frame.
          t.fingerId = Pick(-1, 3);
          // Phases are drawn without regard to what the finger did before, so sequences such as
          // ended and then moved occur.
          t.phase = static_cast<engine::TouchPhase>(Pick(0, 4));
          t.position = Vec2(Real(), Real());
          // The delta is unrelated to the change in position, so a replay that worked it out from
          // positions would differ.
          t.deltaPosition = Pick(0, 1) == 0 ? Vec2(0.0f) : Vec2(Real(), Real());
          s.SetTouch(t);
          break;
        }
        case 8:
          s.SetScreenSize(Pick(1, 3000), Pick(1, 3000));
          break;
        default: {
          // Releasing before pressing makes a held button go up and down within one frame and end
          // held.
          const int b = Pick(0, 2);
          s.ReleaseMouse(b);
          s.PressMouse(b);
          break;
        }
      }
    }
    return true;
  }

 private:
  // Both ends are included, so Pick(0, 2) can give 0, 1 or 2.
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  // Key::Count is one past the last key, hence the subtraction.
  Key RandomKey() { return static_cast<Key>(Pick(0, static_cast<int>(Key::Count) - 1)); }
  float Real() { return std::uniform_real_distribution<float>(-2000.0f, 2000.0f)(rng_); }
  std::mt19937 rng_;
};

class InputRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testing_world::MakeTempDir("hopfill-recorder"); }
  void TearDown() override { fs::remove_all(dir_); }
  std::string dir_;
};

/// Records `frames` frames of `source`, saves the recording, reads it back and replays it:
/// every frame's state must match.
void ExpectReplayMatches(std::unique_ptr<engine::InputSource> source, int frames,
                         const std::string& file) {
  auto recorder = std::make_unique<InputRecorder>(std::move(source));
  const std::vector<std::string> live = input_test::Run(*recorder, frames);
  // ASSERT macros return from the function they stand in, which is why this helper returns void. A
  // failed save ends the helper here, before the file is loaded.
  ASSERT_TRUE(recorder->Save(file));
  ScriptedInput replay(engine::LoadInputScript(file));
  // The last frame equals the number of frames run even when the final ones had no events, because
  // the recording stores its own end.
  EXPECT_EQ(replay.LastFrame(), frames);
  const std::vector<std::string> replayed = input_test::Run(replay, frames);
  ASSERT_EQ(replayed.size(), live.size());
  for (std::size_t i = 0; i < live.size(); ++i) {
    // Stops at the first difference, as later frames build on the state of earlier ones.
    ASSERT_EQ(replayed[i], live[i]) << "frame " << i + 1;
  }
}

TEST_F(InputRecorderTest, AScriptedRunAndItsReplayMatchFrameByFrame) {
  ExpectReplayMatches(std::make_unique<ScriptedInput>(engine::LoadInputScript(
                          testing_world::TestData("input/every_field.json"))),
                      30, dir_ + "/scripted.json");
  // In frame 2 "a" is already held while "b" is not, and both go down and up. The finger is
  // canceled and then begins again on the next frame. Nine frames are run, two more than the
  // script lists.
  ExpectReplayMatches(std::make_unique<ScriptedInput>(engine::ParseInputScript(
                          R"({"version": 1, "frames": [
                            {"frame": 1, "keys_down": ["a"]},
                            {"frame": 2, "keys_down": ["a", "b"], "keys_up": ["a", "b"],
                             "mouse": {"down": [0], "up": [0]}},
                            {"frame": 3, "touches": [{"id": 1, "phase": "began", "position": [4, 4]}]},
                            {"frame": 5, "touches": [{"id": 1, "phase": "moved", "position": [6, 1]}]},
                            {"frame": 6, "touches": [{"id": 1, "phase": "canceled", "position": [6, 1]}]},
                            {"frame": 7, "touches": [{"id": 1, "phase": "began", "position": [0, 0]}]}
                          ]})",
                          "inline.json")),
                      9, dir_ + "/inline.json");
}

TEST_F(InputRecorderTest, ArbitraryLiveInputReplaysExactly) {
  for (unsigned seed : {1u, 2u, 3u, 77u}) {
    // Names the seed in the output when a check inside the helper fails.
    SCOPED_TRACE(seed);
    ExpectReplayMatches(std::make_unique<RandomSource>(seed), 400,
                        dir_ + "/random" + std::to_string(seed) + ".json");
  }
}

TEST_F(InputRecorderTest, KeepsOnlyFramesWithEventsAndTheRunsLength) {
  auto recorder = std::make_unique<InputRecorder>(std::make_unique<ScriptedInput>(
      engine::ParseInputScript(R"({"version": 1, "screen": [640, 480], "frames": [
          {"frame": 2, "keys_down": ["w"]}, {"frame": 5, "keys_up": ["w"]}]})",
                               "r.json")));
  (void)input_test::Run(*recorder, 8);
  const engine::InputScript& r = recorder->Recording();
  EXPECT_EQ(r.screenWidth, 640);
  EXPECT_EQ(r.screenHeight, 480);
  EXPECT_EQ(r.endFrame, 8);
  // Frames 3 and 4, where "w" is merely held, are not stored; only the press and the release are.
  ASSERT_EQ(r.frames.size(), 2u);
  EXPECT_EQ(r.frames[0].frame, 2);
  EXPECT_EQ(r.frames[0].keysDown, std::vector<Key>{Key::W});
  EXPECT_EQ(r.frames[1].frame, 5);
  EXPECT_EQ(r.frames[1].keysUp, std::vector<Key>{Key::W});
  // The size never changed after the start, so it is kept once for the run and not on a frame.
  EXPECT_FALSE(r.frames[1].screen.has_value());

  // Without a source there are no events, yet the frames polled still count towards the length.
  InputRecorder silent(nullptr);
  (void)input_test::Run(silent, 3);
  EXPECT_TRUE(silent.Recording().frames.empty());
  EXPECT_EQ(silent.Recording().endFrame, 3);
}

TEST_F(InputRecorderTest, RecordsEachFramesTimeStepWhereItDiffersFromTheFirst) {
  InputRecorder recorder(nullptr);
  InputState state;
  // The first step, 0.016, becomes the step of the whole run. Frames 3 and 5 differ and are listed
  // with their own; frame 4 returns to 0.016 and needs no entry.
  const double steps[] = {0.016, 0.016, 0.033, 0.016, 0.1};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    // The step is set before the poll of the frame it belongs to.
    recorder.SetTimeStep(steps[i]);
    (void)recorder.Poll(static_cast<std::int64_t>(i) + 1, state);
  }
  const engine::InputScript& r = recorder.Recording();
  EXPECT_EQ(r.timeStep, 0.016);
  // Frames with no input events are listed for their step alone.
  ASSERT_EQ(r.frames.size(), 2u);
  EXPECT_EQ(r.frames[0].frame, 3);
  EXPECT_EQ(r.frames[0].timeStep, 0.033);
  EXPECT_EQ(r.frames[1].frame, 5);
  EXPECT_EQ(r.frames[1].timeStep, 0.1);
  const engine::InputScript back = engine::ParseInputScript(recorder.ToJson(), "r.json");
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    EXPECT_EQ(back.TimeStepOf(static_cast<std::int64_t>(i) + 1), steps[i]) << "frame " << i + 1;
  }
}

TEST_F(InputRecorderTest, AFrameNumberThatDoesNotAdvanceIsReportedNotWritten) {
  engine::Log::SetStderrEnabled(false);
  // The log is shared, so it is emptied to let the count below cover this test alone.
  engine::Log::Clear();
  InputRecorder recorder(std::make_unique<ScriptedInput>(engine::ParseInputScript(
      R"({"version": 1, "frames": [{"frame": 2, "keys_down": ["w"]}]})", "r.json")));
  InputState s;
  EXPECT_TRUE(recorder.Poll(2, s));
  s.BeginFrame();
  // Polling frame 2 again still succeeds: the repeat costs one logged error and is left out of the
  // recording, but input goes on.
  EXPECT_TRUE(recorder.Poll(2, s));
  // Switched back on before the ASSERTs, since a failing one leaves the test at once and would
  // keep the output off for later tests.
  engine::Log::SetStderrEnabled(true);
  ASSERT_EQ(recorder.Recording().frames.size(), 1u);
  ASSERT_EQ(engine::Log::Lines().size(), 1u);
  EXPECT_EQ(engine::Log::Lines()[0].level, engine::LogLevel::Error);
  // What was kept still reads as a script.
  EXPECT_EQ(engine::ParseInputScript(recorder.ToJson(), "again.json"), recorder.Recording());
}

TEST_F(InputRecorderTest, AFailedSaveSaysWhereAndKeepsTheOldFile) {
  InputRecorder recorder(nullptr);
  InputState s;
  (void)recorder.Poll(1, s);
  engine::Log::SetStderrEnabled(false);
  engine::Log::Clear();
  // The parent directory does not exist, so no file can be created there.
  EXPECT_FALSE(recorder.Save(dir_ + "/missing/run.json"));
  fs::create_directory(dir_ + "/taken");
  // The target is an existing directory, which a file cannot replace.
  EXPECT_FALSE(recorder.Save(dir_ + "/taken"));
  engine::Log::SetStderrEnabled(true);
  ASSERT_EQ(engine::Log::Lines().size(), 2u);
  EXPECT_NE(engine::Log::Lines()[0].text.find(dir_ + "/missing/run.json"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(dir_ + "/taken"));
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++entries;
  // The one entry is the "taken" directory made above; a leftover temporary file would make it
  // two.
  EXPECT_EQ(entries, 1) << "no side file may be left behind";
}

}  // namespace
