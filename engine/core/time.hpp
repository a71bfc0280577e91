#pragma once
// The clocks of one engine. Game code reads them through the static accessors, which reach the
// engine that is running now.
//
// Scaled time advances by frame time x time scale; real time by the frame time alone. Inside a
// fixed step, DeltaTime() is the fixed step's time.
#include <cstdint>

namespace engine {

class Time {
 public:
  // Per-instance state, advanced by the engine.
  void BeginFrame(double frameSeconds);
  void BeginFixedStep() { inFixedStep_ = true; }
  void EndFixedStep() { inFixedStep_ = false; }

  [[nodiscard]] float FrameDelta() const { return inFixedStep_ ? fixedDelta_ : delta_; }
  [[nodiscard]] float FrameUnscaledDelta() const { return unscaledDelta_; }
  [[nodiscard]] double ScaledTime() const { return time_; }
  [[nodiscard]] double RealTime() const { return realTime_; }
  [[nodiscard]] std::int64_t Frames() const { return frameCount_; }
  [[nodiscard]] float Scale() const { return timeScale_; }
  void SetScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  [[nodiscard]] float FixedDelta() const { return fixedDelta_; }
  void SetFixedDelta(float seconds) { fixedDelta_ = seconds > 0 ? seconds : fixedDelta_; }
  [[nodiscard]] bool InFixedStep() const { return inFixedStep_; }

  // Static accessors for game code: the current engine's clocks.
  [[nodiscard]] static float DeltaTime();
  [[nodiscard]] static float UnscaledDeltaTime();
  [[nodiscard]] static float FixedDeltaTime();
  static void SetFixedDeltaTime(float seconds);
  [[nodiscard]] static float TimeScale();
  static void SetTimeScale(float scale);
  /// Scaled seconds since the engine started.
  [[nodiscard]] static double TimeSinceStart();
  /// Real seconds since the engine started.
  [[nodiscard]] static double RealtimeSinceStartup();
  [[nodiscard]] static std::int64_t FrameCount();

 private:
  float delta_ = 0;
  float unscaledDelta_ = 0;
  float fixedDelta_ = 0.02f;
  float timeScale_ = 1;
  double time_ = 0;
  double realTime_ = 0;
  std::int64_t frameCount_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace engine
