#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "tests/common/test_world.hpp"

namespace {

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
  EXPECT_NEAR(engine::Time::TimeSinceStart(), 0.4, 1e-9);
  EXPECT_NEAR(engine::Time::RealtimeSinceStartup(), 0.5, 1e-9);
  EXPECT_FLOAT_EQ(engine::Time::DeltaTime(), 0.05f);
  EXPECT_FLOAT_EQ(engine::Time::UnscaledDeltaTime(), 0.1f);
  engine::Time::SetTimeScale(0);
  world.Step();
  EXPECT_FLOAT_EQ(engine::Time::DeltaTime(), 0.0f);
  EXPECT_NEAR(engine::Time::TimeSinceStart(), 0.4, 1e-9);
}

TEST(Time, FixedStepsFollowScaledTimeAndSeeTheirOwnDelta) {
  testing_world::TestWorld world(1.0 / 60.0);
  auto& counter = world.Engine().CreateObject("c").AddComponent<FixedCounter>();
  world.Step(60);  // one second at the default fixed step of 0.02 s
  EXPECT_EQ(counter.steps, 50);
  EXPECT_FLOAT_EQ(counter.seenDelta, 0.02f);
  engine::Time::SetTimeScale(0);
  world.Step(60);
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
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "first 1");
  EXPECT_EQ(lines[1].level, engine::LogLevel::Warning);
  EXPECT_EQ(engine::LogLevelName(lines[2].level), "error");
  std::ifstream in(file);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_NE(content.str().find("first 1"), std::string::npos);
  EXPECT_NE(content.str().find("third"), std::string::npos);
  EXPECT_FALSE(engine::Log::SetFile("/proc/hopfill-cannot-write-here.log"));
  std::filesystem::remove_all(dir);
}

}  // namespace
