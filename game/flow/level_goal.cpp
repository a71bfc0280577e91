#include "game/flow/level_goal.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/renderer.hpp"
#include "engine/core/transform.hpp"
#include "engine/ui/button.hpp"
#include "game/audio/game_sounds.hpp"
#include "game/board/map_generation.hpp"
#include "game/board/tile.hpp"
#include "game/board/tile_manager.hpp"
#include "game/board/tile_object.hpp"
#include "game/flow/goal_marker.hpp"
#include "game/movers/player_controller.hpp"

namespace hopfill {

namespace {

const TileObject* TileAt(std::int32_t x, std::int32_t y) {
  const TileManager* registry = TileManager::Instance.Get();
  if (!registry || !registry->instantiatedTiles) return nullptr;
  return registry->instantiatedTiles->View(x, y);
}

// A hop turns the tile's floor model half over and snaps it upright when it ends; painting a tile
// does not turn it. So a turned floor model is a fill going over that tile now.
bool IsHopping(const TileObject& tile) {
  if (tile.models.empty() || !tile.models[0]) return false;
  const engine::Quat q = tile.models[0]->Transform().LocalRotation();
  return std::abs(q.w) < 0.99999f;
}

}  // namespace

PlayerController* LevelGoal::Player() {
  if (!player) player = engine::Engine::Current().FindObjectOfType<PlayerController>();
  return player.Get();
}

void LevelGoal::OnStart() {
  PlaceMarker();
  // The board is built before this starts (its builder starts first): a goal the ball can never
  // rest on is an authoring mistake worth one clear line.
  const TileManager* registry = TileManager::Instance.Get();
  if (!registry || !registry->tiles) return;
  const Tile* t = registry->tiles->At(goalX, goalY);
  if (!t || t->ID == static_cast<std::int32_t>(MapGeneration::ColorID::black)) {
    engine::Log::Error("LevelGoal on {}: the goal cell ({}, {}) is {}, so the level cannot be won",
                       Transform().Path(), goalX, goalY, t ? "a wall" : "off the board or a hole");
  }
}

void LevelGoal::PlaceMarker() {
  engine::SceneObject* m = marker ? marker.Get() : madeMarker_.Get();
  if (!m) {
    m = &GoalMarker::Make(Transform(), markerColor).Object();
    madeMarker_ = *m;  // not the authored field: a data file cannot name what is made at start
  }
  // Tile [x, y] stands at world (x, 0, y).
  m->Transform().SetPosition(engine::Vec3(static_cast<float>(goalX), GoalMarker::kPlateHeight,
                                          static_cast<float>(goalY)));
}

void LevelGoal::OnAuthoringChange() {
  // A live edit of the goal cell moves its marker with it.
  if (HasStarted()) PlaceMarker();
}

void LevelGoal::OnLateUpdate() {
  if (state_ != LevelGoalState::playing) return;
  PlayerController* p = Player();
  if (!p || !p->IsActiveAndEnabled()) return;
  if (p->isMoving) sawSlide_ = true;
  if (const TileObject* under = TileAt(p->xPosition, p->yPosition); under && IsHopping(*under)) {
    Decide(LevelGoalState::lost);
    return;
  }
  if (sawSlide_ && !p->isMoving && p->xPosition == goalX && p->yPosition == goalY) {
    Decide(LevelGoalState::won);
  }
}

void LevelGoal::Decide(LevelGoalState state) {
  state_ = state;
  sounds::LevelEnded(state == LevelGoalState::won);
  if (PlayerController* p = Player()) {
    p->doMove = false;
    p->isMoving = false;
  }
  if (state == LevelGoalState::won) {
    StartRoutine(ClickAfterPause(nextButton, "next"));
  } else {
    StartRoutine(ClickAfterPause(retryButton, "retry"));
  }
}

engine::Routine LevelGoal::ClickAfterPause(engine::Ref<engine::Button> button, const char* what) {
  co_await engine::WaitForSeconds{pause};
  if (!button) {
    engine::Log::Warning("LevelGoal on {}: no {} button to click", Transform().Path(), what);
    co_return;
  }
  if (!button->Click()) {
    engine::Log::Warning(
        "LevelGoal on {}: the {} button took no click (inactive or not "
        "interactable)",
        Transform().Path(), what);
  }
}

}  // namespace hopfill
