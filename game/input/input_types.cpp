/*
 * Makes the input components known to the type registry, pairing each bound member with the string
 * that stands for it outside the code. Those strings are separate from the C++ names, so renaming
 * a member leaves the outside name as it was.
 */
#include "game/input/input_types.hpp"

#include "game/input/input_manager_example.hpp"
#include "game/input/joystick_movement.hpp"
#include "game/input/player_movement_examples.hpp"

namespace hopfill {

void RegisterInputTypes(engine::TypeRegistry& r) {
  // The gesture state of the input manager and the joystick is dumped for tests and bug reports
  // and never read from a file.
  r.RegisterComponent<InputManagerExample>("InputManagerExample")
      .ReadOnly("isMoving", [](const InputManagerExample& m) { return m.isMoving; })
      .ReadOnly("swipeCount", &InputManagerExample::SwipeCount)
      .ReadOnly("isDragging", &InputManagerExample::IsDragging)
      .ReadOnly("startTouch", &InputManagerExample::StartTouch)
      .ReadOnly("_lastTouchedX", &InputManagerExample::LastTouchedX);
  // The knob and ring are public and bound directly as fields, while the description is private
  // and so goes through its getter and setter.
  r.RegisterComponent<JoystickMovement>("JoystickMovement")
      .Field("innerJoystick", &JoystickMovement::innerJoystick)
      .Field("outerJoystick", &JoystickMovement::outerJoystick)
      .Property("description", &JoystickMovement::Description, &JoystickMovement::SetDescription)
      .ReadOnly("joystickVector", [](const JoystickMovement& j) { return j.joystickVector; })
      .ReadOnly("joystickTouchPos", &JoystickMovement::JoystickTouchPos)
      .ReadOnly("joystickOriginalPos", &JoystickMovement::JoystickOriginalPos)
      .ReadOnly("joystickRadius", &JoystickMovement::JoystickRadius)
      .ReadOnly("IsMoving", &JoystickMovement::IsMoving);
  // The movers bind no members: the hold and swipe ones have none, and the joystick one looks up
  // its Rigidbody in OnStart.
  r.RegisterComponent<PlayerMovementHoldExample>("PlayerMovementHoldExample");
  r.RegisterComponent<PlayerMovementSwipeExample>("PlayerMovementSwipeExample");
  r.RegisterComponent<PlayerMovementJoystickExample>("PlayerMovementJoystickExample");
}

}  // namespace hopfill
