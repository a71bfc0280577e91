/*
 * Drives a test world frame by frame and checks how game time, real time and fixed steps advance,
 * then checks the log. The world is given its frame length, so each expected time is a frame count
 * times that length times the scale. Time and log are reached largely through static calls, so
 * these tests read whatever state the current world and earlier calls have left. The hold test
 * works on the engine's own clock object instead and reads the result through both.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "tests/common/test_world.hpp"

namespace {

// Records the delta seen inside the fixed update itself, since a read after the frame would give
// the frame's delta instead.
struct FixedCounter : engine::Component {
  int steps = 0;
  float seenDelta = 0;
  void OnFixedUpdate() override {
    ++steps;
    seenDelta = engine::Time::DeltaTime();
  }
};

TEST(Time, ClocksAdvanceByTheFrameTimeAndTheScale) {
  testing_world::TestWorld world(0.1);
  world.Step(3);
  EXPECT_EQ(engine::Time::FrameCount(), 3);
  EXPECT_NEAR(engine::Time::TimeSinceStart(), 0.3, 1e-9);
  engine::Time::SetTimeScale(0.5f);
  world.Step(2);
  // Three frames at scale 1 give 0.3 and two at 0.5 add 0.1, while real time ignores the scale and
  // reaches 0.5.
  EXPECT_NEAR(engine::Time::TimeSinceStart(), 0.4, 1e-9);
  EXPECT_NEAR(engine::Time::RealtimeSinceStartup(), 0.5, 1e-9);
  EXPECT_FLOAT_EQ(engine::Time::DeltaTime(), 0.05f);
  EXPECT_FLOAT_EQ(engine::Time::UnscaledDeltaTime(), 0.1f);
  engine::Time::SetTimeScale(0);
  world.Step();
  EXPECT_FLOAT_EQ(engine::Time::DeltaTime(), 0.0f);
  EXPECT_NEAR(engine::Time::TimeSinceStart(), 0.4, 1e-9);
}

TEST(Time, HoldsAreReasonsOfTheirOwnAndNoneReleasesAnotherOrTheScaleSet) {
  testing_world::TestWorld world(0.1);
  engine::Time& t = world.Engine().Time();
  // Each step changes one thing; the scale game time runs at after it.
  enum class Op { Hold, Release, SetScale };
  struct Step {
    Op op;
    const char* reason;  // for a hold or a release
    float scale;         // for SetScale
    float runsAt;
  };
  // The rows form one sequence: each starts from the holds and the scale left by those before, so
  // moving a row changes what later ones expect.
  const Step steps[] = {
      {Op::Hold, "pre-game", 0, 0.0f},
      {Op::SetScale, "", 1, 0.0f},      // a screen showing the game again starts nothing
      {Op::Hold, "pre-game", 0, 0.0f},  // held twice is held once...
      {Op::Hold, "page hidden", 0, 0.0f},
      {Op::Release, "pre-game", 0, 0.0f},     // ...and one release of it releases it
      {Op::Release, "unknown", 0, 0.0f},      // a reason never held changes nothing
      {Op::SetScale, "", 0, 0.0f},            // a screen covers the game
      {Op::Release, "page hidden", 0, 0.0f},  // the release does not uncover it
      {Op::SetScale, "", 0.5f, 0.5f},
      {Op::Hold, "page hidden", 0, 0.0f},
      {Op::Release, "page hidden", 0, 0.5f},  // the scale set comes back
  };
  // Summed over the rows, since the clock is never reset: only the two rows running at 0.5 add to
  // it, 0.05 each, for 0.1 at the end.
  double expected = 0;
  for (const Step& s : steps) {
    switch (s.op) {
      case Op::Hold:
        t.Hold(s.reason);
        break;
      case Op::Release:
        t.Release(s.reason);
        break;
      case Op::SetScale:
        t.SetScale(s.scale);
        break;
    }
    SCOPED_TRACE(std::string(s.reason) + " " + std::to_string(s.scale));
    EXPECT_EQ(t.Scale(), s.runsAt);
    world.Step();
    expected += 0.1 * s.runsAt;
    EXPECT_NEAR(t.ScaledTime(), expected, 1e-9) << "game time runs at the scale read";
    EXPECT_FLOAT_EQ(engine::Time::DeltaTime(), 0.1f * s.runsAt);
  }
}

TEST(Time, FixedStepsFollowScaledTimeAndSeeTheirOwnDelta) {
  testing_world::TestWorld world(1.0 / 60.0);
  auto& counter = world.Engine().CreateObject("c").AddComponent<FixedCounter>();
  world.Step(60);  // one second at the default fixed step of 0.02 s
  // 60 frames of 1/60 s make one second, and 1 / 0.02 = 50 steps, so some frames run no fixed
  // step.
  EXPECT_EQ(counter.steps, 50);
  EXPECT_FLOAT_EQ(counter.seenDelta, 0.02f);
  engine::Time::SetTimeScale(0);
  world.Step(60);
  // At scale 0 no scaled time builds up, so another 60 frames add no step.
  EXPECT_EQ(counter.steps, 50);
}

TEST(Log, LinesAreKeptInOrderAndCopiedToAFile) {
  testing_world::TestWorld world;
  const std::string dir = testing_world::MakeTempDir();
  const std::string file = dir + "/run.log";
  ASSERT_TRUE(engine::Log::SetFile(file));
  engine::Log::Info("first {}", 1);
  engine::Log::Warning("second");
  engine::Log::Error("third");
  engine::Log::SetFile("");
  const auto& lines = engine::Log::Lines();
  // Exactly three, so a line logged earlier and still held would fail this and shift the indices
  // below.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "first 1");
  EXPECT_EQ(lines[1].level, engine::LogLevel::Warning);
  EXPECT_EQ(engine::LogLevelName(lines[2].level), "error");
  std::ifstream in(file);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_NE(content.str().find("first 1"), std::string::npos);
  EXPECT_NE(content.str().find("third"), std::string::npos);
  // Files cannot be created under /proc, so opening must fail and be reported by the return value.
  EXPECT_FALSE(engine::Log::SetFile("/proc/hopfill-cannot-write-here.log"));
  std::filesystem::remove_all(dir);
}

}  // namespace
