#include "game/flow/move_counter.hpp"

#include "engine/core/engine.hpp"
#include "engine/ui/graphic.hpp"
#include "game/movers/player_controller.hpp"

namespace hopfill {

void MoveCounter::OnStart() {
  if (!label) label = GetComponent<engine::Text>();
  Show();
}

void MoveCounter::OnLateUpdate() {
  if (!player) player = engine::Engine::Current().FindObjectOfType<PlayerController>();
  const bool moving = player && player->isMoving;
  if (moving && !wasMoving_) {
    ++moves_;
    Show();
  }
  wasMoving_ = moving;
}

void MoveCounter::Show() {
  // The label re-renders only when its text changes, so it is set only on a change.
  if (label) label->SetText(prefix + std::to_string(moves_));
}

}  // namespace hopfill
