#include "game/movers/player_controller.hpp"

#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/input/input_state.hpp"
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
  if (isMoving) Move();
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
    return;
  }
  xPosition = nx;
  yPosition = ny;
  engine::Transform& t = Transform();
  const engine::Vec3 p = t.Position();
  const engine::Vec3 goal(static_cast<float>(xPosition), 1.0f, static_cast<float>(yPosition));
  const float f = engine::Clamp01(engine::Time::DeltaTime() * moveSpeed);
  t.SetPosition(p + (goal - p) * f);
}

}  // namespace hopfill
