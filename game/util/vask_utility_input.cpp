/*
 * Forwards movement input to the registered input manager and turns the joystick vector into a
 * camera-relative direction. Each entry point tests its instance before using it, and
 * VaskJoystickInput takes the heading from the cached Camera().
 */
#include "game/util/vask_utility_input.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "game/input/input_manager_example.hpp"
#include "game/input/joystick_movement.hpp"

namespace hopfill::VaskUtility {

namespace {

// Outlives scenes; a weak reference, so a camera that went reads as absent.
engine::Ref<engine::Camera> _camera;

}  // namespace

engine::Vec3 HoldToMoveHorizontalInput(const engine::Transform& playerTransform, float minX,
                                       float maxX, float xSpeed) {
  if (!InputManagerExample::Instance) {
    engine::Log::Error(
        "VaskUtility.HoldToMoveHorizontalInput needs an InputManagerExample in the scene");
    // Handing back the current position means a caller that assigns the result leaves the player
    // where it stands.
    return playerTransform.Position();
  }
  return InputManagerExample::Instance->HoldToMoveHorizontalInput(playerTransform, minX, maxX,
                                                                  xSpeed);
}

void SwipeToMoveInput(engine::Transform& playerTransform, float unitDistance, float duration,
                      int leftSwipeLimit, int rightSwipeLimit) {
  if (!InputManagerExample::Instance) {
    engine::Log::Error("VaskUtility.SwipeToMoveInput needs an InputManagerExample in the scene");
    return;
  }
  InputManagerExample::Instance->SwipeToMoveInput(playerTransform, unitDistance, duration,
                                                  leftSwipeLimit, rightSwipeLimit);
}

engine::Camera* Camera() {
  if (!_camera) _camera = engine::Camera::Main();
  return _camera.Get();
}

engine::Vec2 VaskJoystickInput(engine::Transform& playerTransform, bool canRotate) {
  if (!JoystickMovement::Instance) {
    engine::Log::Error(
        "JoystickMovement is not assigned in inspector in Joystick prefab!! Please assign it");
    return engine::Vec2(0.0f);
  }
  const engine::Vec2 v = JoystickMovement::Instance->joystickVector;
  // Only an exactly centred knob counts as no input; any smaller or larger tilt yields a unit
  // vector, so the amount of tilt is lost.
  if (std::fabs(v.x) + std::fabs(v.y) == 0.0f) return engine::Vec2(0.0f);
  const engine::Camera* cam = Camera();
  const float yaw = cam ? cam->Transform().EulerAngles().y : 0.0f;
  // The angle is converted to degrees to match the yaw, then back to radians below. Joystick (0,
  // 1) is 90 degrees; with a yaw of 90 it becomes 0, giving (1, 0), which is world +x.
  float a = std::atan2(v.y, v.x) * 57.29578f - yaw;
  a *= 0.017453292f;
  const engine::Vec2 r(std::cos(a), std::sin(a));
  // The second component goes into z, keeping the facing level. The zero case has returned
  // already, so the look direction has unit length.
  if (canRotate) playerTransform.SetRotation(engine::LookRotation({r.x, 0.0f, r.y}));
  return r;
}

}  // namespace hopfill::VaskUtility
