/*
 * Captures, restores, compares and hashes a transform's placement. Equality and hash both cover
 * the same three fields, so a field added to one must be added to the other.
 */
#include "game/util/transform_moment.hpp"

#include <glm/gtx/hash.hpp>

namespace hopfill {

namespace {

// The engine's vector and rotation hashes, folded to 32 bits.
std::uint32_t Hash32(std::size_t h) {
  // With a 64-bit size_t the high half is mixed into the low one: 0x0000000100000002 folds to 3.
  // Widening first keeps the shift by 32 defined where size_t is 32 bits.
  return static_cast<std::uint32_t>(h ^ (static_cast<std::uint64_t>(h) >> 32));
}

}  // namespace

TransformMoment::TransformMoment(const engine::Transform& t)
    : position(t.Position()), rotation(t.Rotation()), localScale(t.LocalScale()) {}

void TransformMoment::InjectToTransform(engine::Transform& t) const {
  t.SetPosition(position);
  t.SetRotation(rotation);
  t.SetLocalScale(localScale);
}

// Plain float comparison makes 0.0 equal -0.0, and a snapshot holding NaN unequal to itself.
bool TransformMoment::Equals(const TransformMoment& other) const {
  return position.x == other.position.x && position.y == other.position.y &&
         position.z == other.position.z && rotation.x == other.rotation.x &&
         rotation.y == other.rotation.y && rotation.z == other.rotation.z &&
         rotation.w == other.rotation.w && localScale.x == other.localScale.x &&
         localScale.y == other.localScale.y && localScale.z == other.localScale.z;
}

std::int32_t TransformMoment::GetHashCode() const {
  // Unsigned arithmetic wraps the way the 32-bit signed combination is meant to.
  std::uint32_t h = Hash32(std::hash<engine::Vec3>{}(position));
  h = (h * 397u) ^ Hash32(std::hash<engine::Quat>{}(rotation));
  h = (h * 397u) ^ Hash32(std::hash<engine::Vec3>{}(localScale));
  return static_cast<std::int32_t>(h);
}

}  // namespace hopfill
