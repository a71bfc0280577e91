#include "game/flow/level_goal.hpp"

#include <fmt/format.h>

#include <cmath>
#include <iterator>
#include <optional>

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
#include "game/flow/move_counter.hpp"
#include "game/movers/player_controller.hpp"
#include "game/save/resource.hpp"
#include "game/ui/level_result_panel.hpp"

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

/// What a hop over the ball was: a claim in the colour the tile hops into, or a death fill that
/// returns a trail to white.
std::string CaughtBy(const TileObject& tile) {
  static constexpr const char* kNames[] = {"White", "Black", "Red", "Blue", "Green", "Yellow"};
  const std::int32_t id = tile.LatestID();
  if (id <= 1 || id >= static_cast<std::int32_t>(std::size(kNames))) {
    return "Caught by a trail fading to white";
  }
  return fmt::format("Caught by {}'s claim", kNames[id]);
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
    Decide(LevelGoalState::lost, CaughtBy(*under));
    return;
  }
  if (sawSlide_ && !p->isMoving && p->xPosition == goalX && p->yPosition == goalY) {
    Decide(LevelGoalState::won, {});
  }
}

void LevelGoal::Decide(LevelGoalState state, std::string reason) {
  state_ = state;
  sounds::LevelEnded(state == LevelGoalState::won);
  reason_ = std::move(reason);
  if (PlayerController* p = Player()) {
    p->doMove = false;
    p->isMoving = false;
  }
  StartRoutine(ShowAfterPause());
}

engine::Routine LevelGoal::ShowAfterPause() {
  co_await engine::WaitForSeconds{pause};
  if (!resultPanel) resultPanel = engine::Engine::Current().FindObjectOfType<LevelResultPanel>();
  if (!resultPanel) {
    engine::Log::Warning(
        "LevelGoal on {}: no result panel in the scene, so the result ({}) is not "
        "shown",
        Transform().Path(), state_ == LevelGoalState::won ? "won" : reason_);
    co_return;
  }
  if (state_ == LevelGoalState::won) {
    const MoveCounter* counter = engine::Engine::Current().FindObjectOfType<MoveCounter>();
    resultPanel->ShowWon(PreferenceManager::CurrentLevel(),
                         counter ? std::optional<std::int32_t>(counter->Moves()) : std::nullopt);
  } else {
    resultPanel->ShowLost(reason_);
  }
}

}  // namespace hopfill
