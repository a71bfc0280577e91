#pragma once
// Turns the pointer (the left mouse button and touches) into pointer events on UI elements. One
// per engine, made by the first enabled Canvas (Engine::Extension); it runs in the frame's input
// phase, right after the input of the frame is taken, so handlers see this frame's input.
//
// Hit test: the elements the pointer can hit are the objects, active in the hierarchy under an
// enabled canvas, that have a RectTransform and either a Graphic with `raycastTarget` or an
// enabled component that overrides a pointer hook (down, up, click, drag). Of those whose screen
// rectangle holds the point, the topmost wins: canvases of a higher sorting order are above lower
// ones (equal orders: the later enabled is above), and within a canvas later siblings and deeper
// children are above. Rotation and scale of transforms do not move UI rectangles.
//
// Events go to every enabled component of one object: the nearest object, from the hit element
// up through its parents, with a component that overrides the hook in question (so a label inside
// a button lets the button take the click). For one pointer:
// - press: OnPointerDown; the press decides where the up, the click and the drag go;
// - once it has moved DragThreshold() pixels from the press while pressed: OnBeginDrag and then
//   OnDrag, then OnDrag on every later move, all to the element pressed wherever the pointer is;
// - release: OnPointerUp, then OnPointerClick when released over the element that would take a
//   click at the press and no drag was delivered, then OnEndDrag after a drag. A touch that is
//   cancelled releases without a click. A button that comes up and goes down again within one
//   frame releases the old press (with its click) and then presses anew.
// - hover: OnPointerExit on the objects the pointer left (the element and its parents, the
//   innermost first), then OnPointerEnter on those it entered (likewise). The mouse hovers all the
//   time; a touch enters when it begins and exits when it ends.
// While any touch is down the mouse is not read: the input state also reports the first finger as
// mouse button 0 (InputState::ResolvePrimaryTouch), and a finger must not press twice.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace engine {

class Canvas;
class Engine;
class SceneObject;
struct UiLayout;

class UiEventSystem {
 public:
  static constexpr float kDefaultDragThreshold = 10.0f;
  static constexpr int kMousePointer = -1;

  explicit UiEventSystem(Engine& engine);
  ~UiEventSystem();
  UiEventSystem(const UiEventSystem&) = delete;
  UiEventSystem& operator=(const UiEventSystem&) = delete;

  /// Pixels a pressed pointer moves before a drag begins (= 10).
  [[nodiscard]] float DragThreshold() const { return dragThreshold_; }
  void SetDragThreshold(float pixels) { dragThreshold_ = pixels; }

  /// The topmost element at a screen point (pixels, origin bottom-left); null when none.
  [[nodiscard]] SceneObject* HitTest(const Vec2& screen) const;
  /// Whether some pointer is over or pressing an element now (the game's input can ignore it).
  [[nodiscard]] bool IsPointerOverElement(int pointerId = kMousePointer) const;

  /// Called by Canvas when it is enabled and disabled.
  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);

  /// Reads the current input and sends this frame's events (the engine's input phase calls it).
  void Process();

 private:
  struct Pointer {
    int id = kMousePointer;
    bool pressed = false;
    bool dragging = false;
    Vec2 pressPosition{0.0f};
    Vec2 lastPosition{0.0f};
    Ref<SceneObject> downTarget, upTarget, clickTarget, dragTarget;
    std::vector<Ref<SceneObject>> hoverChain;  // the hovered element, then its parents
  };
  Pointer& PointerFor(int id);
  void Press(Pointer& p, const Vec2& position, SceneObject* hit);
  void Move(Pointer& p, const Vec2& position);
  void Release(Pointer& p, const Vec2& position, SceneObject* hit, bool canceled);
  void Hover(Pointer& p, const Vec2& position, SceneObject* hit);
  void Walk(const SceneObject& object, const UiLayout& parent, const Vec2& point, int width,
            int height, SceneObject*& best) const;
  [[nodiscard]] PointerEvent Event(const Pointer& p, const Vec2& position) const;

  Engine& engine_;
  int callback_ = 0;
  float dragThreshold_ = kDefaultDragThreshold;
  std::vector<Ref<Canvas>> canvases_;  // in the order enabled
  std::vector<Pointer> pointers_;
};

}  // namespace engine
