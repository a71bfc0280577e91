/*
 * Advances the scaled and real clocks by one frame per BeginFrame call and keeps the reasons that
 * stop game time. Holds act only through Scale(), so one taken after BeginFrame leaves that
 * frame's delta as it was and counts from the next frame. The static functions forward to the
 * clocks of Engine::Current().
 */
#include "engine/core/time.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"

namespace engine {

void Time::BeginFrame(double frameSeconds) {
  if (frameSeconds < 0) frameSeconds = 0;
  ++frameCount_;
  unscaledDelta_ = static_cast<float>(frameSeconds);
  // Read once, so delta_ and time_ use the same scale: a 0.02 s frame at scale 0.5 adds 0.01 to
  // time_ and 0.02 to realTime_.
  const double scale = Scale();
  delta_ = static_cast<float>(frameSeconds * scale);
  time_ += frameSeconds * scale;
  realTime_ += frameSeconds;
}

void Time::Hold(std::string_view reason) {
  // Holds are not counted: a reason is stored once, so one Release ends it however often it was
  // held.
  if (!HeldFor(reason)) holds_.emplace_back(reason);
}

void Time::Release(std::string_view reason) {
  std::erase_if(holds_, [reason](const std::string& r) { return r == reason; });
}

bool Time::HeldFor(std::string_view reason) const {
  return std::find(holds_.begin(), holds_.end(), reason) != holds_.end();
}

float Time::DeltaTime() { return Engine::Current().Time().FrameDelta(); }
float Time::UnscaledDeltaTime() { return Engine::Current().Time().FrameUnscaledDelta(); }
float Time::FixedDeltaTime() { return Engine::Current().Time().FixedDelta(); }
void Time::SetFixedDeltaTime(float seconds) { Engine::Current().Time().SetFixedDelta(seconds); }
float Time::TimeScale() { return Engine::Current().Time().Scale(); }
void Time::SetTimeScale(float scale) { Engine::Current().Time().SetScale(scale); }
void Time::HoldGameTime(std::string_view reason) { Engine::Current().Time().Hold(reason); }
void Time::ReleaseGameTime(std::string_view reason) { Engine::Current().Time().Release(reason); }
bool Time::GameTimeHeld() { return Engine::Current().Time().Held(); }
double Time::TimeSinceStart() { return Engine::Current().Time().ScaledTime(); }
double Time::RealtimeSinceStartup() { return Engine::Current().Time().RealTime(); }
std::int64_t Time::FrameCount() { return Engine::Current().Time().Frames(); }

}  // namespace engine
