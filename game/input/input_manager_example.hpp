#pragma once
// Turns the primary mouse button and the first touch into gesture flags, moves an object one lane
// per horizontal swipe, and gives a hold-to-drag horizontal position. Movers reach it through
// VaskUtility (game/util/vask_utility_input.hpp) and need no reference to it.
//
// Gestures, once a frame (DetectSwipe, the component's OnUpdate):
// - every flag is cleared first, so a flag stays set from the frame it is raised until the start
//   of the next frame's detection: each once-a-frame caller sees each gesture once, whether it
//   runs before or after this component;
// - a press (mouse button down, or touch 0 beginning) raises Tap and starts following;
// - while following and the mouse button is held, the offset of the mouse from the press is
//   measured; past 100 pixels (strictly) it is a swipe: horizontal when |dx| > |dy|, else
//   vertical (an exact diagonal is vertical). One swipe per press: the press then ends.
//   Touches only start and end a press; on a touch screen the offset comes from the first finger
//   as the platform reports it through the mouse.
// Screen y grows upward, so SwipeUp is a move up the screen.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/transform.hpp"
#include "engine/routine/routine.hpp"

namespace hopfill {

class InputManagerExample : public engine::Component {
 public:
  /// The registered input manager: the first live one created (a destroyed one counts as absent;
  /// a second live one neither replaces it nor is removed).
  static inline engine::Ref<InputManagerExample> Instance;

  // Set for one frame (see above).
  static inline bool Tap = false;
  static inline bool SwipeLeft = false;
  static inline bool SwipeRight = false;
  static inline bool SwipeUp = false;
  static inline bool SwipeDown = false;

  /// Pixels the pointer must move (strictly more) from the press for a swipe.
  static constexpr float kSwipeThreshold = 100.0f;

  bool isMoving = false;  // = false; a lane move runs (one at a time, for all callers together)

  void OnCreate() override;
  void OnUpdate() override { DetectSwipe(); }
  /// A switch-off stops the move routine; the next move must not wait for it.
  void OnDisable() override { isMoving = false; }

  void DetectSwipe();
  /// Ends the followed press.
  void Reset();

  /// Called once a frame by a mover: starts at most one lane move of `unitDistance` along x over
  /// `duration` seconds for a horizontal swipe, keeping the lane index within
  /// -|leftSwipeLimit| .. +|rightSwipeLimit|. A swipe while a move runs, or past the limit on its
  /// side, is dropped. A duration of 0 or less moves at once.
  void SwipeToMoveInput(engine::Transform& playerPosition, float unitDistance, float duration,
                        int leftSwipeLimit, int rightSwipeLimit);

  /// The position the object should take this frame: its x moved by the drag (touch 0 moving,
  /// else the "Mouse X" axis while the mouse button is held) times `xSpeed` and the frame time,
  /// clamped to minX .. maxX; y and z as they are. It does not move the object.
  [[nodiscard]] engine::Vec3 HoldToMoveHorizontalInput(const engine::Transform& playerTransform,
                                                       float minX, float maxX, float xSpeed);

  // Read access for tools, tests and the state dump.
  [[nodiscard]] int SwipeCount() const { return swipeCount; }
  [[nodiscard]] bool IsDragging() const { return isDragging; }
  [[nodiscard]] const engine::Vec2& StartTouch() const { return startTouch; }
  [[nodiscard]] float LastTouchedX() const { return _lastTouchedX; }

 private:
  engine::Routine MoveHorizontalRoutine(engine::Ref<engine::Transform> playerTransform,
                                        float totalDuration, engine::Vec3 direction);

  bool isDragging = false;
  engine::Vec2 startTouch{0.0f};  // screen pixels
  engine::Vec2 swipeDelta{0.0f};  // screen pixels
  int swipeCount = 0;             // lane index; never reset
  float _lastTouchedX = 0.0f;     // screen pixels
};

}  // namespace hopfill
