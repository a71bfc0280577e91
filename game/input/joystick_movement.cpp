#include "game/input/joystick_movement.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input_state.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"

namespace hopfill {

namespace {

engine::RectTransform* RectOf(const engine::Ref<engine::SceneObject>& o) {
  return o ? o->GetComponent<engine::RectTransform>() : nullptr;
}

}  // namespace

void JoystickMovement::OnCreate() {
  if (!Instance) Instance = this;
}

void JoystickMovement::OnStart() {
  engine::RectTransform* ring = RectOf(outerJoystick);
  if (!ring || !RectOf(innerJoystick)) {
    engine::Log::Error(
        "JoystickMovement on {} needs innerJoystick and outerJoystick set to UI elements",
        Transform().Path());
    return;
  }
  const engine::InputState& input = Object().OwnerEngine().Input();
  joystickOriginalPos = engine::ScreenPosition(*ring, input);
  float childScale = 1.0f;
  if (const engine::Transform* first = Transform().GetChild(0)) {
    childScale = first->LocalScale().x;
  } else {
    engine::Log::Warning("JoystickMovement on {} has no child to size its radius; scale 1 is used",
                         Transform().Path());
  }
  // The ring's size is in canvas units and the knob moves in screen pixels: the radius is kept
  // in pixels so the knob stays on the ring at any screen size.
  const engine::Canvas* canvas = engine::CanvasOf(*ring);
  const float pixelsPerUnit =
      canvas ? canvas->ScaleFactor(input.ScreenWidth(), input.ScreenHeight()) : 1.0f;
  joystickRadius = ring->SizeDelta().y * childScale * 0.5f * pixelsPerUnit;
  ready_ = true;
}

void JoystickMovement::MoveTo(const engine::Ref<engine::SceneObject>& element,
                              const engine::Vec2& pixels) const {
  if (engine::RectTransform* rect = RectOf(element)) {
    engine::SetScreenPosition(*rect, pixels, Object().OwnerEngine().Input());
  }
}

void JoystickMovement::OnPointerDown(const engine::PointerEvent& e) {
  if (!ready_) return;
  // The press point is the mouse position; a touch is taken where it is, as a platform that
  // reports the first finger as the mouse would give it.
  const engine::Vec2 p = e.pointerId < 0 ? engine::Input::MousePosition() : e.position;
  MoveTo(innerJoystick, p);
  MoveTo(outerJoystick, p);
  joystickTouchPos = p;
}

void JoystickMovement::OnDrag(const engine::PointerEvent& e) {
  if (!ready_) return;
  const engine::Vec2 offset = e.position - joystickTouchPos;
  const float d = glm::length(offset);
  joystickVector = d > 1e-5f ? offset / d : engine::Vec2(0.0f);
  MoveTo(innerJoystick,
         joystickTouchPos + joystickVector * (d < joystickRadius ? d : joystickRadius));
}

void JoystickMovement::OnPointerUp(const engine::PointerEvent&) {
  joystickVector = engine::Vec2(0.0f);
  if (!ready_) return;
  MoveTo(innerJoystick, joystickOriginalPos);
  MoveTo(outerJoystick, joystickOriginalPos);
}

}  // namespace hopfill
