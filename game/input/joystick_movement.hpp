#pragma once
// An on-screen joystick on a UI element: a press moves the whole joystick (knob and ring) to the
// mouse position, dragging moves the knob within `joystickRadius` of the press and gives a unit
// direction, and releasing puts both back at the ring's rest place. One pointer holds it at a
// time, the one that is the mouse (on a touch screen the primary finger): other fingers' presses,
// drags and releases leave it as it is.
//
// The element needs a RectTransform (its rectangle is where a press starts the joystick); the knob
// and ring are UI elements with RectTransforms, and the joystick's own object has at least one
// child, whose x scale sizes the travel radius. The rest place and the radius are measured once,
// before the first frame.
#include <string>
#include <utility>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace hopfill {

class JoystickMovement : public engine::Component {
 public:
  /// The registered joystick reader: the first live one created.
  static inline engine::Ref<JoystickMovement> Instance;

  engine::Ref<engine::SceneObject> innerJoystick;  // the knob
  engine::Ref<engine::SceneObject> outerJoystick;  // the ring, with a RectTransform
  engine::Vec2 joystickVector{0.0f};               // unit direction of the drag; (0, 0) at rest

  /// Whether the knob is off centre.
  [[nodiscard]] bool IsMoving() const {
    return std::fabs(joystickVector.x) + std::fabs(joystickVector.y) != 0.0f;
  }

  /// A note for whoever sets the scene up; nothing reads it.
  [[nodiscard]] const std::string& Description() const { return description; }
  void SetDescription(std::string d) { description = std::move(d); }

  // Read access for tools, tests and the state dump.
  [[nodiscard]] float JoystickRadius() const { return joystickRadius; }
  [[nodiscard]] const engine::Vec2& JoystickTouchPos() const { return joystickTouchPos; }
  [[nodiscard]] const engine::Vec2& JoystickOriginalPos() const { return joystickOriginalPos; }

  void OnCreate() override;
  void OnStart() override;
  void OnPointerDown(const engine::PointerEvent& e) override;
  void OnDrag(const engine::PointerEvent& e) override;
  void OnPointerUp(const engine::PointerEvent& e) override;
  void OnDisable() override;

 private:
  void MoveTo(const engine::Ref<engine::SceneObject>& element, const engine::Vec2& pixels) const;

  std::string description;
  engine::Vec2 joystickTouchPos{0.0f};     // screen pixels: the centre while pressed
  engine::Vec2 joystickOriginalPos{0.0f};  // screen pixels: the ring's rest place
  float joystickRadius = 0.0f;             // screen pixels
  bool ready_ = false;                     // knob and ring were found before the first frame
  static constexpr int kFree = -2;         // no pointer id: the mouse is -1, fingers 0 and up
  int heldBy_ = kFree;                     // the pointer whose press holds the joystick
};

}  // namespace hopfill
