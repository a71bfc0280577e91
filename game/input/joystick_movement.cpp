#include "game/input/joystick_movement.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input_state.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_event_system.hpp"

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
  // The joystick is the mouse's: on a touch screen the primary finger's. Another finger pressing
  // (on the pad while the first holds it, or anywhere the mouse is not) leaves it where it is.
  if (heldBy_ != kFree && heldBy_ != e.pointerId) return;
  const engine::InputState& input = Object().OwnerEngine().Input();
  if (e.pointerId != engine::UiEventSystem::kMousePointer && e.pointerId != input.PrimaryFinger()) {
    return;
  }
  heldBy_ = e.pointerId;
  // The press point is the mouse position, not the event's.
  const engine::Vec2 p = input.MousePosition();
  MoveTo(innerJoystick, p);
  MoveTo(outerJoystick, p);
  joystickTouchPos = p;
}

void JoystickMovement::OnDrag(const engine::PointerEvent& e) {
  if (!ready_ || e.pointerId != heldBy_) return;
  const engine::Vec2 offset = e.position - joystickTouchPos;
  const float d = glm::length(offset);
  joystickVector = d > 1e-5f ? offset / d : engine::Vec2(0.0f);
  MoveTo(innerJoystick,
         joystickTouchPos + joystickVector * (d < joystickRadius ? d : joystickRadius));
}

void JoystickMovement::OnPointerUp(const engine::PointerEvent& e) {
  if (heldBy_ != kFree && e.pointerId != heldBy_) return;
  heldBy_ = kFree;
  joystickVector = engine::Vec2(0.0f);
  if (!ready_) return;
  MoveTo(innerJoystick, joystickOriginalPos);
  MoveTo(outerJoystick, joystickOriginalPos);
}

void JoystickMovement::OnDisable() {
  // A press cut short by switching the joystick off must not keep it held.
  heldBy_ = kFree;
  joystickVector = engine::Vec2(0.0f);
}

}  // namespace hopfill
