#include "engine/render/dynamic_resolution.hpp"

#include <algorithm>
#include <cmath>

namespace engine::render {

float DynamicResolution::FrameTook(double seconds, float pixelRatio) {
  const float floor = (std::isfinite(pixelRatio) && pixelRatio > 1) ? 1 / pixelRatio : 1.0f;
  // A frame counts as long past a tenth over the budget: vsync's own jitter stays below that.
  const bool slow = seconds > config_.budgetSeconds * 1.1;
  if (slow) {
    steady_ = 0;
    if (++slow_ >= config_.slowFrames) {
      slow_ = 0;
      if (justWentUp_) waitUp_ = std::min(waitUp_ * 2, config_.steadyFrames * 32);
      justWentUp_ = false;
      scale_ *= config_.step;
    }
  } else {
    slow_ = 0;
    if (++steady_ >= waitUp_) {
      steady_ = 0;
      // An up that holds for as long again was right: the next one needs only the usual wait.
      if (justWentUp_) waitUp_ = config_.steadyFrames;
      justWentUp_ = scale_ < 1;
      scale_ /= config_.step;
    }
  }
  scale_ = std::clamp(scale_, floor, 1.0f);
  return scale_;
}

}  // namespace engine::render
