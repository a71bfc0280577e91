#pragma once
// Holds the window's frame rate. Where vsync paces the buffer swaps, the swap itself waits and
// the pacer only watches; where it does not (the driver refused a swap interval, or accepts one
// and still returns at once, as Xvfb and the offscreen driver do), the pacer holds frames to a cap
// by sleeping, so an idle game does not spin a core.
//
//   FramePacer pacer({window.VsyncActive(), window.RefreshRate(), 60});
//   while (running) {
//     ... step, draw, window.Present();
//     std::this_thread::sleep_until(pacer.FrameEnded(FramePacer::Clock::now()));
//   }
//
// The decision about vsync is made from the first frames: when most of them end sooner than half
// the display's refresh period after the one before, the swaps are not waiting and the cap takes
// over for the rest of the run.
#include <chrono>
#include <cstdint>

namespace engine::render {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  struct Config {
    bool vsync = true;       // = true; the swap interval was accepted
    double refreshHz = 60;   // = 60; the display's refresh rate (0 or less: unknown, taken as 60)
    double capHz = 60;       // = 60; the frame rate held when vsync does not pace the swaps
  };

  /// The frames the vsync decision is made from.
  static constexpr int kProbeFrames = 30;

  explicit FramePacer(Config config);

  /// Call once a frame, after the frame was shown, with the time now. Returns when the next frame
  /// may start: `now` itself while vsync paces the frames, else the next tick of the cap (a frame
  /// that ran late starts the next one at once rather than trying to catch up).
  [[nodiscard]] Clock::time_point FrameEnded(Clock::time_point now);

  /// Whether the cap is in force (vsync absent, or found not to wait).
  [[nodiscard]] bool Capped() const { return capped_; }
  /// Whether the vsync decision is still being made.
  [[nodiscard]] bool Probing() const { return !capped_ && probed_ < kProbeFrames; }

 private:
  Config config_;
  bool capped_ = false;
  bool started_ = false;
  int probed_ = 0;
  int shortFrames_ = 0;
  Clock::time_point last_{};
  Clock::time_point next_{};
};

}  // namespace engine::render
