// The window's frame rate and size: the pacer holds frames to the cap where vsync does not wait
// and stays out of the way where it does; a window too large for the display keeps its shape.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/render/frame_pacer.hpp"
#include "engine/render/window.hpp"

namespace {

using engine::render::FramePacer;
using std::chrono::milliseconds;
using Clock = FramePacer::Clock;

// Runs `frames` frames from `start` that each take `work` (drawing and the swap), starting each
// frame when the pacer says; returns the average time from one frame's start to the next.
double AverageFrameMs(FramePacer& pacer, int frames, Clock::duration work,
                      Clock::time_point& start) {
  const Clock::time_point first = start;
  for (int i = 0; i < frames; ++i) start = pacer.FrameEnded(start + work);
  return std::chrono::duration<double, std::milli>(start - first).count() / frames;
}

TEST(FramePacer, HoldsFramesToTheCapWhenThereIsNoVsync) {
  FramePacer pacer({false, 60, 60});
  EXPECT_TRUE(pacer.Capped());
  Clock::time_point t{};
  EXPECT_NEAR(AverageFrameMs(pacer, 600, milliseconds(2), t), 1000.0 / 60, 0.05);
}

TEST(FramePacer, FindsSwapsThatDoNotWaitAndCapsThem) {
  FramePacer pacer({true, 60, 60});
  EXPECT_FALSE(pacer.Capped());
  // The first frames run free while the pacer watches them...
  Clock::time_point t{};
  EXPECT_LT(AverageFrameMs(pacer, FramePacer::kProbeFrames, milliseconds(1), t), 2.0);
  // ...then they are held to 60 fps.
  EXPECT_NEAR(AverageFrameMs(pacer, 600, milliseconds(1), t), 1000.0 / 60, 0.05);
  EXPECT_TRUE(pacer.Capped());
}

TEST(FramePacer, LeavesFramesThatVsyncPacesAlone) {
  // Swaps that wait for a 144 Hz display: no sleep on top, or the frame rate would halve.
  FramePacer pacer({true, 144, 60});
  const auto period = std::chrono::microseconds(6944);
  for (int i = 0; i < 200; ++i) {
    const Clock::time_point now = Clock::time_point{} + period * (i + 1);
    EXPECT_EQ(pacer.FrameEnded(now), now);
  }
  EXPECT_FALSE(pacer.Capped());
}

TEST(FramePacer, ASlowFrameStartsTheNextAtOnceWithoutABurstAfter) {
  FramePacer pacer({false, 60, 60});
  Clock::time_point t{};
  t = pacer.FrameEnded(t + milliseconds(1));
  t = pacer.FrameEnded(t + milliseconds(100));  // a stall
  const Clock::time_point afterStall = t;
  // The next frame starts at once, and the one after a full period later: no catching up.
  EXPECT_EQ(pacer.FrameEnded(afterStall), afterStall + std::chrono::nanoseconds(16'666'666));
}

TEST(WindowSize, TooLargeForTheDisplayShrinksKeepingItsShape) {
  using engine::render::FitInside;
  using engine::render::Size;
  struct Case {
    int w, h, areaW, areaH;
    Size want;
  };
  const Case cases[] = {
      {540, 960, 1920, 1080, {540, 960}},  // fits: as asked
      {540, 960, 1280, 770, {433, 770}},   // an 800-pixel screen less its panel and title bar
      {540, 960, 400, 2000, {400, 711}},   // narrow display: the width decides
      {540, 960, 540, 960, {540, 960}},    // exactly the area
      {540, 960, 0, 0, {540, 960}},        // the driver knows no area: as asked
      {0, -5, 100, 100, {1, 1}},           // nonsense sizes never give an empty window
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " in " +
                 std::to_string(c.areaW) + "x" + std::to_string(c.areaH));
    const Size got = FitInside(c.w, c.h, c.areaW, c.areaH);
    EXPECT_EQ(got, c.want);
  }
}

}  // namespace
