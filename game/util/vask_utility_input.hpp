#pragma once
// VaskUtility's input half: entry points that forward to the scene's input manager and joystick
// reader, so movers need no reference to them, and the cached main camera. (The logging and
// delayed-call half lives in vask_utility.hpp.)
//
// With no input manager or joystick reader registered, each entry point writes an error line
// naming what is missing and returns the position unchanged or (0, 0).
#include "engine/core/math.hpp"
#include "engine/core/renderer.hpp"
#include "engine/core/transform.hpp"

namespace hopfill::VaskUtility {

/// InputManagerExample::HoldToMoveHorizontalInput on the registered input manager.
[[nodiscard]] engine::Vec3 HoldToMoveHorizontalInput(const engine::Transform& playerTransform,
                                                     float minX, float maxX, float xSpeed);
/// InputManagerExample::SwipeToMoveInput on the registered input manager.
void SwipeToMoveInput(engine::Transform& playerTransform, float unitDistance, float duration,
                      int leftSwipeLimit, int rightSwipeLimit);

/// The main camera, cached; fetched again when the cached one has been destroyed (a scene
/// change) or there was none. Null when the scene has no camera.
[[nodiscard]] engine::Camera* Camera();

/// The joystick's direction turned by the camera's heading onto the ground plane: x is world x,
/// y is world z; (0, 0) while the knob is centred, else of unit length. With `canRotate` the
/// character is turned to face it. With no camera the heading counts as 0.
[[nodiscard]] engine::Vec2 VaskJoystickInput(engine::Transform& playerTransform, bool canRotate);

}  // namespace hopfill::VaskUtility
