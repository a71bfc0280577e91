#pragma once
// The clocks of one engine. Game code reads them through the static accessors, which reach the
// engine that is running now.
//
// Scaled time advances by frame time x time scale; real time by the frame time alone. Inside a
// fixed step, DeltaTime() is the fixed step's time.
//
// Holds stop game time for reasons of their own (the pre-game screen, a covered or hidden page):
// while any reason is held the time scale reads 0, whatever SetScale set, and releasing one
// reason neither releases another nor changes the scale that SetScale set. So a screen that
// stops time with SetScale(0) and later sets 1 again cannot start a game still held by a hold,
// and the hold's release cannot start time that such a screen stopped.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
  /// The scale game time runs at now: 0 while a hold is held, else the one SetScale set.
  [[nodiscard]] float Scale() const { return holds_.empty() ? timeScale_ : 0.0f; }
  void SetScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  /// Holds game time for `reason`; holding a held reason again changes nothing.
  void Hold(std::string_view reason);
  /// Releases `reason` only; a reason not held is ignored.
  void Release(std::string_view reason);
  [[nodiscard]] bool Held() const { return !holds_.empty(); }
  [[nodiscard]] bool HeldFor(std::string_view reason) const;
  /// The reasons held, oldest first.
  [[nodiscard]] const std::vector<std::string>& Holds() const { return holds_; }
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
  /// Holds and releases of the current engine's game time (see the top of this file).
  static void HoldGameTime(std::string_view reason);
  static void ReleaseGameTime(std::string_view reason);
  [[nodiscard]] static bool GameTimeHeld();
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
  std::vector<std::string> holds_;
};

}  // namespace engine
