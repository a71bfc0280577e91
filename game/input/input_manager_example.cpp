/*
 * Turns mouse and touch state into gesture flags and uses them to move objects sideways.
 * DetectSwipe rewrites the static flags, and SwipeToMoveInput reads them to start
 * MoveHorizontalRoutine, which spreads a lane change over several frames. isMoving joins the two:
 * the routine sets and clears it, and no new move starts while it is set.
 * HoldToMoveHorizontalInput works apart from the flags, keeping just the last touch x between
 * calls and returning a position that the caller must apply.
 */
#include "game/input/input_manager_example.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input_state.hpp"

namespace hopfill {

void InputManagerExample::OnCreate() {
  if (Instance) return;
  Instance = this;
  // The flags are shared by every manager there ever was; a new one starts from no gesture.
  Tap = SwipeLeft = SwipeRight = SwipeUp = SwipeDown = false;
}

void InputManagerExample::Reset() {
  swipeDelta = engine::Vec2(0.0f);
  startTouch = engine::Vec2(0.0f);
  isDragging = false;
}

void InputManagerExample::DetectSwipe() {
  SwipeRight = SwipeLeft = SwipeUp = SwipeDown = Tap = false;

  if (engine::Input::GetMouseButtonDown(0)) {
    Tap = true;
    isDragging = true;
    startTouch = engine::Input::MousePosition();
  } else if (engine::Input::GetMouseButtonUp(0)) {
    Reset();
  }

  // Where a touch is also reported as the mouse, both blocks can see the same press; the touch
  // position, written last, is then the one kept as the start.
  if (engine::Input::TouchCount() > 0) {
    const engine::Touch& t = engine::Input::GetTouch(0);
    if (t.phase == engine::TouchPhase::Began) {
      Tap = true;
      isDragging = true;
      startTouch = t.position;
    } else if (t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled) {
      Reset();
    }
  }

  // Measured afresh from the press point rather than summed, so moving back shortens it: 60 pixels
  // right and then 50 more gives 110, which passes the threshold.
  swipeDelta = engine::Vec2(0.0f);
  if (isDragging && engine::Input::GetMouseButton(0)) {
    swipeDelta = engine::Input::MousePosition() - startTouch;
  }

  // The length decides whether it is a swipe, the larger axis decides which. An offset of (120,
  // -40) raises SwipeRight; (-90, -90) is about 127 long and, with equal axes, raises SwipeDown.
  if (glm::length(swipeDelta) > kSwipeThreshold) {
    const float x = swipeDelta.x;
    const float y = swipeDelta.y;
    if (std::fabs(x) > std::fabs(y)) {
      (x < 0 ? SwipeLeft : SwipeRight) = true;
    } else {
      (y < 0 ? SwipeDown : SwipeUp) = true;
    }
    // Leaves the flag just raised in place but drops isDragging, so holding the button longer
    // cannot raise a second swipe from the same press.
    Reset();
  }
}

void InputManagerExample::SwipeToMoveInput(engine::Transform& playerPosition, float unitDistance,
                                           float duration, int leftSwipeLimit,
                                           int rightSwipeLimit) {
  if (isMoving) return;
  // std::abs of the smallest int has no positive value; a limit that large is no limit at all.
  const auto magnitude = [](int limit) {
    return limit == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max()
                                                    : std::abs(limit);
  };
  if (SwipeRight) {
    // With a limit of 2 the index goes 0, 1, 2 and a third right swipe is dropped; a left swipe
    // then brings it back to 1.
    if (swipeCount >= magnitude(rightSwipeLimit)) return;
    // The index names the lane being moved to, so it changes before the object has arrived there.
    ++swipeCount;
    StartRoutine(MoveHorizontalRoutine(playerPosition, duration, {unitDistance, 0, 0}));
  }
  // A move started just now holds isMoving, so a frame never moves both ways.
  if (SwipeLeft && !isMoving) {
    if (swipeCount <= -magnitude(leftSwipeLimit)) return;
    --swipeCount;
    StartRoutine(MoveHorizontalRoutine(playerPosition, duration, {-unitDistance, 0, 0}));
  }
}

engine::Routine InputManagerExample::MoveHorizontalRoutine(
    engine::Ref<engine::Transform> playerTransform, float totalDuration, engine::Vec3 direction) {
  const engine::Vec3 startPos = playerTransform->Position();
  const engine::Vec3 targetPos = startPos + direction;
  // Written as a negation so that a NaN duration also takes this branch.
  if (!(totalDuration > 0)) {
    // No time to take: the lane index already counts this move, so the object takes its lane.
    engine::Log::Info("target X : {}", targetPos.x);
    const engine::Vec3 p = playerTransform->Position();
    playerTransform->SetPosition({targetPos.x, p.y, p.z});
    isMoving = false;
    co_return;
  }
  float elapsedDuration = 0;
  while (elapsedDuration < totalDuration) {
    if (!playerTransform) break;  // the mover went while it was moving
    isMoving = true;
    const float t = engine::Clamp01(elapsedDuration / totalDuration);
    const float x = startPos.x + (targetPos.x - startPos.x) * t;
    engine::Log::Info("target X : {}", x);
    // The position is read again at each step and only x is replaced, so forward or vertical
    // motion made by others during the lane change is kept.
    const engine::Vec3 p = playerTransform->Position();
    playerTransform->SetPosition({x, p.y, p.z});
    elapsedDuration += engine::Time::DeltaTime();
    co_await engine::NextFrame{};
  }
  // Leaving the loop early passes here too, so a mover that has gone does not block the next move.
  isMoving = false;
}

engine::Vec3 InputManagerExample::HoldToMoveHorizontalInput(
    const engine::Transform& playerTransform, float minX, float maxX, float xSpeed) {
  float axis = 0;
  if (engine::Input::TouchCount() > 0) {
    const engine::Touch& t = engine::Input::GetTouch(0);
    if (t.phase == engine::TouchPhase::Began) {
      // The first contact only records where the finger is; the axis stays 0, so the object does
      // not jump on a press.
      _lastTouchedX = t.position.x;
    } else if (t.phase == engine::TouchPhase::Moved) {
      const int width = engine::Input::ScreenWidth();
      // The finger's step is taken as a share of the screen width, which makes the drag
      // independent of resolution: 108 pixels on a 1080-pixel screen gives 0.5.
      axis = width > 0 ? (t.position.x - _lastTouchedX) * 5.0f / static_cast<float>(width) : 0.0f;
      _lastTouchedX = t.position.x;
    }
  } else if (engine::Input::GetMouseButton(0)) {
    axis = engine::Input::GetAxis("Mouse X");
  }
  const engine::Vec3 p = playerTransform.Position();
  // std::clamp needs lo <= hi; swapped bounds still give a position between them.
  const float lo = std::fmin(minX, maxX);
  const float hi = std::fmax(minX, maxX);
  // An axis of 0.5 with speed 30 and a 0.02 s frame shifts x by 0.3 before the clamp.
  const float x = engine::Clamp(p.x + axis * xSpeed * engine::Time::DeltaTime(), lo, hi);
  return {x, p.y, p.z};
}

}  // namespace hopfill
