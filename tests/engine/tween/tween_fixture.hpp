#pragma once
// What the tween and sequence tests share: a frame time and a way to compare rotations.
#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/math.hpp"

namespace tween_test {

/// Exact in binary, so elapsed times add up without rounding (sixteen frames make one second).
inline constexpr double kFrame = 1.0 / 16;

/// The angle in degrees between two rotations (0 when they are the same turn).
inline float AngleBetween(const engine::Quat& a, const engine::Quat& b) {
  const float d = std::min(1.0f, std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))));
  return glm::degrees(2.0f * std::acos(d));
}

}  // namespace tween_test
