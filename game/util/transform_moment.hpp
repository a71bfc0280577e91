#pragma once
// A snapshot of a transform's placement that can be compared, hashed and put back later (undo
// steps, replays, "return to where it was").
#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/core/math.hpp"
#include "engine/core/transform.hpp"

namespace hopfill {

struct TransformMoment {
  engine::Vec3 position{0.0f};                     // world position
  engine::Quat rotation = engine::QuatIdentity();  // world rotation
  engine::Vec3 localScale{1.0f};                   // scale relative to the parent

  TransformMoment() = default;
  /// Records the transform's world position, world rotation and local scale.
  explicit TransformMoment(const engine::Transform& t);

  /// Sets the world position, then the world rotation, then the local scale.
  void InjectToTransform(engine::Transform& t) const;

  /// Equal when every component of the three fields is exactly equal (no tolerance).
  [[nodiscard]] bool Equals(const TransformMoment& other) const;
  /// A snapshot is never equal to a value of another type.
  template <typename Other>
  [[nodiscard]] bool Equals(const Other&) const {
    return false;
  }
  friend bool operator==(const TransformMoment& a, const TransformMoment& b) { return a.Equals(b); }

  /// Combines the fields' hashes as h = ((hash(position) * 397) ^ hash(rotation)) * 397 ^
  /// hash(localScale), in 32-bit arithmetic that wraps.
  [[nodiscard]] std::int32_t GetHashCode() const;
};

}  // namespace hopfill

template <>
struct std::hash<hopfill::TransformMoment> {
  std::size_t operator()(const hopfill::TransformMoment& m) const noexcept {
    return static_cast<std::size_t>(static_cast<std::uint32_t>(m.GetHashCode()));
  }
};
