#include "game/input/player_movement_examples.hpp"

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "game/util/vask_utility_input.hpp"

namespace hopfill {

void PlayerMovementHoldExample::OnUpdate() {
  Transform().SetPosition(VaskUtility::HoldToMoveHorizontalInput(Transform(), -3, 3, 30));
}

void PlayerMovementSwipeExample::OnUpdate() {
  VaskUtility::SwipeToMoveInput(Transform(), 3, 0.2f, 2, 2);
  // Its forward direction times 2 per second, taken as a vector in its own axes (so a turned
  // mover's step is turned once more: straight ahead for one that is not turned).
  engine::Transform& t = Transform();
  const engine::Vec3 step = t.Forward() * 2.0f * engine::Time::DeltaTime();
  t.SetPosition(t.Position() + t.Rotation() * step);
}

void PlayerMovementJoystickExample::OnStart() {
  rb = GetComponent<engine::Rigidbody>();
  if (!rb) {
    engine::Log::Error("PlayerMovementJoystickExample on {} needs a Rigidbody on its object",
                       Transform().Path());
  }
}

void PlayerMovementJoystickExample::OnUpdate() {
  const engine::Vec2 r = VaskUtility::VaskJoystickInput(Transform(), true);
  if (rb) rb->SetVelocity({r.x, 0.0f, r.y});
}

}  // namespace hopfill
