/*
 * Moves its object a fraction of the way toward a target raised by yOffset on each update, and
 * leaves it still while there is no target.
 */
#include "game/movers/lerp_follower.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"

namespace hopfill {

void LerpFollower::SetObjectToFollow(engine::Transform& target, float speed, float offset) {
  objectToFollow = target;
  followSpeed = speed;
  yOffset = offset;
}

void LerpFollower::OnUpdate() {
  if (!objectToFollow) return;
  engine::Transform& t = Transform();
  const engine::Vec3 q = t.Position();
  const engine::Vec3 goal = objectToFollow->Position() + engine::Vec3(0.0f, yOffset, 0.0f);
  // Clamped so that a long frame lands on the goal instead of passing it; speed 5 in a 0.02 s
  // frame closes a tenth of the gap.
  const float f = engine::Clamp01(engine::Time::DeltaTime() * followSpeed);
  t.SetPosition(q + (goal - q) * f);
}

}  // namespace hopfill
