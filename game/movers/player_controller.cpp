#include "game/movers/player_controller.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/input/input_state.hpp"
#include "game/audio/game_sounds.hpp"
#include "game/board/map_generation.hpp"

namespace hopfill {

void PlayerController::OnUpdate() {
  if (!doMove) return;
  // In this order, so that of several keys in one frame the last one wins.
  static constexpr std::pair<engine::Key, Direction> kKeys[] = {
      {engine::Key::W, Direction::up},
      {engine::Key::S, Direction::down},
      {engine::Key::A, Direction::left},
      {engine::Key::D, Direction::right}};
  for (const auto& [key, dir] : kKeys) {
    if (engine::Input::GetKeyDown(key)) {
      direction = dir;
      isMoving = true;
    }
  }
  if (Direction swiped{}; ReadSwipe(swiped)) {
    direction = swiped;
    isMoving = true;
  }
  if (isMoving) Move();
}

bool PlayerController::ReadSwipe(Direction& dir) {
  if (!swipeToMove) {
    swipeTracking_ = false;
    swipeFinger_ = kNoFinger;
    return false;
  }
  const engine::InputState& input = Object().OwnerEngine().Input();
  if (input.TouchCount() > 0 || swipeFinger_ != kNoFinger) return ReadFingerSwipe(input, dir);
  // The mouse: a press is followed from where the button went down.
  if (input.GetMouseButtonDown(0)) {
    swipeTracking_ = true;
    swipeStart_ = input.MousePosition();
  }
  if (!swipeTracking_) return false;
  if (SwipeOf(input.MousePosition() - swipeStart_, input, dir)) {
    swipeTracking_ = false;  // one slide per swipe, however far the pointer goes on
    return true;
  }
  if (!input.GetMouseButton(0)) swipeTracking_ = false;  // released: a tap
  return false;
}

bool PlayerController::ReadFingerSwipe(const engine::InputState& input, Direction& dir) {
  // Fingers are read themselves, not through the mouse they drive: in a frame where one lifts
  // and the next lands the mouse shows only the new one, and the old one's last travel counts.
  swipeTracking_ = false;
  bool swiped = false;
  if (swipeFinger_ != kNoFinger) {
    const auto& touches = input.Touches();
    const auto it = std::find_if(touches.begin(), touches.end(), [this](const engine::Touch& t) {
      return t.fingerId == swipeFinger_;
    });
    if (it == touches.end() || it->phase == engine::TouchPhase::Canceled) {
      swipeFinger_ = kNoFinger;  // gone or taken away: no slide
    } else {
      swiped = SwipeOf(it->position - swipeStart_, input, dir);
      if (swiped || it->phase == engine::TouchPhase::Ended) swipeFinger_ = kNoFinger;
    }
  }
  // The finger that is the primary pointer is followed from where it landed; one slide per swipe,
  // however far it goes on.
  if (swipeFinger_ == kNoFinger) {
    for (const engine::Touch& t : input.Touches()) {
      if (t.phase != engine::TouchPhase::Began || t.fingerId != input.PrimaryFinger()) continue;
      swipeFinger_ = t.fingerId;
      swipeStart_ = t.position;
    }
  }
  return swiped;
}

bool PlayerController::SwipeOf(const engine::Vec2& d, const engine::InputState& input,
                               Direction& dir) const {
  const float shorter =
      static_cast<float>(std::min(input.ScreenWidth(), input.ScreenHeight()));
  const float threshold = std::max(20.0f, swipeDistance * shorter);
  if (std::max(std::fabs(d.x), std::fabs(d.y)) < threshold) return false;
  // Screen y grows upwards, as the board's rows do away from the camera.
  if (std::fabs(d.x) > std::fabs(d.y)) {
    dir = d.x > 0 ? Direction::right : Direction::left;
  } else {
    dir = d.y > 0 ? Direction::up : Direction::down;
  }
  return true;
}

bool PlayerController::CheckTile(std::int32_t x, std::int32_t y) const {
  const MapGeneration* builder = MapGeneration::Instance.Get();
  const int w = builder ? builder->width : (tiles ? tiles->Width() : 0);
  const int h = builder ? builder->height : (tiles ? tiles->Height() : 0);
  if (x < 0 || y < 0 || x >= w || y >= h) return false;
  const Tile* t = tiles ? tiles->At(x, y) : nullptr;
  // A hole (or a builder size larger than the grid) cannot be entered, like a wall.
  return t != nullptr && t->ID != static_cast<std::int32_t>(MapGeneration::ColorID::black);
}

void PlayerController::Move() {
  std::int32_t nx = xPosition, ny = yPosition;
  switch (direction) {
    case Direction::up: ++ny; break;
    case Direction::down: --ny; break;
    case Direction::left: --nx; break;
    case Direction::right: ++nx; break;
  }
  if (!CheckTile(nx, ny)) {
    isMoving = false;
    sounds::SlideStop(this);
    return;
  }
  sounds::SlideStep(this);
  xPosition = nx;
  yPosition = ny;
  engine::Transform& t = Transform();
  const engine::Vec3 p = t.Position();
  const engine::Vec3 goal(static_cast<float>(xPosition), 1.0f, static_cast<float>(yPosition));
  const float f = engine::Clamp01(engine::Time::DeltaTime() * moveSpeed);
  t.SetPosition(p + (goal - p) * f);
}

}  // namespace hopfill
