#pragma once
// Vectors, rotations and the small scalar helpers the game's rules are written in.
// Vectors and quaternions are GLM's; the helpers below give them the meanings the game needs:
// Euler angles in degrees applied about Z, then X, then Y (roll, pitch, yaw), a look rotation with
// world up, and interpolations whose fraction is clamped to 0..1.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr Vec3 kWorldUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kWorldForward{0.0f, 0.0f, 1.0f};
inline constexpr float kEpsilonSquared = 9.99999944e-11f;  // (1e-5)^2 in single precision

inline Quat QuatIdentity() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

[[nodiscard]] inline float Clamp(float v, float lo, float hi) { return std::clamp(v, lo, hi); }
[[nodiscard]] inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
/// a + (b - a) * t with t clamped to 0..1.
[[nodiscard]] inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
/// Where v lies between a and b, clamped to 0..1; 0 when a == b.
[[nodiscard]] inline float InverseLerp(float a, float b, float v) {
  return a != b ? Clamp01((v - a) / (b - a)) : 0.0f;
}
[[nodiscard]] inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
  return a + (b - a) * Clamp01(t);
}
[[nodiscard]] inline float Distance(const Vec3& a, const Vec3& b) { return glm::length(b - a); }
[[nodiscard]] inline float Distance(const Vec2& a, const Vec2& b) { return glm::length(b - a); }

/// Moves `current` toward `target` by at most `maxDelta`, landing exactly on it when nearer.
[[nodiscard]] inline Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
  const Vec3 d = target - current;
  const float sq = glm::dot(d, d);
  if (sq == 0.0f || (maxDelta >= 0.0f && sq <= maxDelta * maxDelta)) return target;
  const float dist = std::sqrt(sq);
  return current + d / dist * maxDelta;
}
[[nodiscard]] inline float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

/// Two vectors are equal when the sum of squared differences is below (1e-5)^2.
[[nodiscard]] inline bool ApproxEqual(const Vec2& a, const Vec2& b) {
  const Vec2 d = a - b;
  return glm::dot(d, d) < kEpsilonSquared;
}
[[nodiscard]] inline bool ApproxEqual(const Vec3& a, const Vec3& b) {
  const Vec3 d = a - b;
  return glm::dot(d, d) < kEpsilonSquared;
}

/// Rotation from Euler angles in degrees: about Z first, then X, then Y.
[[nodiscard]] Quat QuatFromEuler(const Vec3& degrees);
/// Euler angles in degrees (each in [0, 360)) of a rotation, the inverse of QuatFromEuler.
[[nodiscard]] Vec3 EulerFromQuat(const Quat& q);
/// The rotation whose forward (+z) looks along `forward`, with `up` as near world up as it can be.
/// A zero direction gives the identity.
[[nodiscard]] Quat LookRotation(const Vec3& forward, const Vec3& up = kWorldUp);
/// Spherical interpolation along the shorter arc, fraction clamped to 0..1.
[[nodiscard]] Quat Slerp(const Quat& a, const Quat& b, float t);
/// Normalises a quaternion, giving the identity for a zero one.
[[nodiscard]] Quat NormalizeSafe(const Quat& q);

}  // namespace engine
