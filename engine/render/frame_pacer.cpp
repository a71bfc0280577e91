/*
 * Decides when the next frame may start: at once while vsync paces the swaps, otherwise on a
 * steady tick.
 */
#include "engine/render/frame_pacer.hpp"

#include "engine/core/log.hpp"

namespace engine::render {
namespace {

std::chrono::nanoseconds Period(double hz) {
  return std::chrono::nanoseconds(static_cast<std::int64_t>(1e9 / hz));
}

}  // namespace

FramePacer::FramePacer(Config config) : config_(config) {
  // Written as a negated comparison so that NaN falls back to 60 too, which keeps Period from
  // dividing by zero.
  if (!(config_.refreshHz > 0)) config_.refreshHz = 60;
  if (!(config_.capHz > 0)) config_.capHz = 60;
  capped_ = !config_.vsync;
}

FramePacer::Clock::time_point FramePacer::FrameEnded(Clock::time_point now) {
  const bool first = !started_;
  started_ = true;
  if (!capped_ && probed_ < kProbeFrames) {
    if (!first) {
      ++probed_;
      if (now - last_ < Period(config_.refreshHz) / 2) ++shortFrames_;
      // More than half means at least 16 short gaps out of 30.
      if (probed_ == kProbeFrames && shortFrames_ * 2 > kProbeFrames) {
        capped_ = true;
        Log::Info("Vsync does not hold the frames here: they are held to {} fps", config_.capHz);
      }
    }
    last_ = now;
    if (!capped_) return now;
    next_ = now;
  }
  last_ = now;
  if (!capped_) return now;
  if (first) next_ = now;
  // Ticks advance from the previous tick, not from now, so small oversleeps do not add up.
  next_ += Period(config_.capHz);
  if (next_ < now) next_ = now;  // a slow frame: start the next at once, do not race to catch up
  return next_;
}

}  // namespace engine::render
