#include "engine/core/time.hpp"

#include "engine/core/engine.hpp"

namespace engine {

void Time::BeginFrame(double frameSeconds) {
  if (frameSeconds < 0) frameSeconds = 0;
  ++frameCount_;
  unscaledDelta_ = static_cast<float>(frameSeconds);
  delta_ = static_cast<float>(frameSeconds * timeScale_);
  time_ += frameSeconds * timeScale_;
  realTime_ += frameSeconds;
}

float Time::DeltaTime() { return Engine::Current().Time().FrameDelta(); }
float Time::UnscaledDeltaTime() { return Engine::Current().Time().FrameUnscaledDelta(); }
float Time::FixedDeltaTime() { return Engine::Current().Time().FixedDelta(); }
void Time::SetFixedDeltaTime(float seconds) { Engine::Current().Time().SetFixedDelta(seconds); }
float Time::TimeScale() { return Engine::Current().Time().Scale(); }
void Time::SetTimeScale(float scale) { Engine::Current().Time().SetScale(scale); }
double Time::TimeSinceStart() { return Engine::Current().Time().ScaledTime(); }
double Time::RealtimeSinceStartup() { return Engine::Current().Time().RealTime(); }
std::int64_t Time::FrameCount() { return Engine::Current().Time().Frames(); }

}  // namespace engine
