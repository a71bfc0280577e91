#pragma once
// Example movers for the input helpers: each runs its step every frame.
#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/physics.hpp"

namespace hopfill {

/// Drags itself sideways between x = -3 and 3 while held (touch or mouse), 30 units per axis unit.
class PlayerMovementHoldExample : public engine::Component {
 public:
  void OnUpdate() override;
};

/// Runs forward at 2 units a second and changes lane, 3 units in 0.2 s, on each horizontal swipe:
/// five lanes, index -2 .. 2.
class PlayerMovementSwipeExample : public engine::Component {
 public:
  void OnUpdate() override;
};

/// Drives its own body with the on-screen joystick: 1 unit a second toward where the knob points
/// (relative to the camera's heading), facing the way it goes; at rest while the knob is centred.
class PlayerMovementJoystickExample : public engine::Component {
 public:
  void OnStart() override;
  void OnUpdate() override;

 private:
  engine::Ref<engine::Rigidbody> rb;
};

}  // namespace hopfill
