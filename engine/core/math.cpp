#include "engine/core/math.hpp"

namespace engine {

Quat QuatFromEuler(const Vec3& degrees) {
  const Vec3 r = glm::radians(degrees);
  const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return qy * qx * qz;  // applied to a vector: z first, then x, then y
}

namespace {
float Wrap360(float deg) {
  float w = std::fmod(deg, 360.0f);
  if (w < 0.0f) w += 360.0f;
  if (w >= 360.0f) w -= 360.0f;
  return w;
}
}  // namespace

Vec3 EulerFromQuat(const Quat& qIn) {
  const Quat q = NormalizeSafe(qIn);
  // Rotation matrix of q (column-major in GLM: m[col][row]).
  const glm::mat3 m = glm::mat3_cast(q);
  // For R = Ry * Rx * Rz: m[2][1] (row 1, col 2) = -sin(x).
  const float sx = -m[2][1];
  float x, y, z;
  if (std::fabs(sx) < 0.9999999f) {
    x = std::asin(std::clamp(sx, -1.0f, 1.0f));
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {  // gimbal lock: fold z into y
    x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  const float len = glm::length(forward);
  if (len < 1e-6f) return QuatIdentity();
  const Vec3 f = forward / len;
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) {
    // Looking straight along up: pick any right vector perpendicular to f.
    r = glm::cross(Vec3(1, 0, 0), f);
    if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(0, 0, 1), f);
  }
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: right, up, forward
  return NormalizeSafe(glm::quat_cast(m));
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
  t = Clamp01(t);
  Quat bb = b;
  float cosTheta = glm::dot(a, b);
  if (cosTheta < 0.0f) {
    bb = -b;
    cosTheta = -cosTheta;
  }
  if (cosTheta > 0.9995f) {
    return NormalizeSafe(Quat(glm::mix(a.w, bb.w, t), glm::mix(a.x, bb.x, t),
                              glm::mix(a.y, bb.y, t), glm::mix(a.z, bb.z, t)));
  }
  const float theta = std::acos(cosTheta);
  const float s = std::sin(theta);
  const float wa = std::sin((1.0f - t) * theta) / s;
  const float wb = std::sin(t * theta) / s;
  return NormalizeSafe(Quat(wa * a.w + wb * bb.w, wa * a.x + wb * bb.x, wa * a.y + wb * bb.y,
                            wa * a.z + wb * bb.z));
}

Quat NormalizeSafe(const Quat& q) {
  const float len = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  if (len < 1e-12f) return QuatIdentity();
  return Quat(q.w / len, q.x / len, q.y / len, q.z / len);
}

}  // namespace engine
