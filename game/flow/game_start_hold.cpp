#include "game/flow/game_start_hold.hpp"

#include <array>

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/input/input_state.hpp"
#include "game/flow/event_manager.hpp"
#include "game/flow/scene_system.hpp"

namespace hopfill {

namespace {

constexpr std::array kSlideKeys{engine::Key::W, engine::Key::A, engine::Key::S, engine::Key::D};

bool InGameScene() {
  const SceneSystem* system = SceneSystem::instance.Get();
  return system && system->sceneType == SceneTypes::Game;
}

}  // namespace

GameStartHold::~GameStartHold() {
  // An engine that shuts down runs no OnDisable, and the hub outlives it.
  EventManager::OnGameStart.Unsubscribe(this, &GameStartHold::Stop);
  Stop();
}

void GameStartHold::OnEnable() {
  // The scene's own scene system was made before its interface, so it says what scene this is.
  if (InGameScene()) Begin();
  EventManager::OnGameStart.Subscribe(this, &GameStartHold::Stop);
}

void GameStartHold::OnDisable() {
  EventManager::OnGameStart.Unsubscribe(this, &GameStartHold::Stop);
  Stop();
}

void GameStartHold::OnStart() {
  // By now the interface shows the canvas of its scene: no pre-game screen, no wait.
  if (!preGameCanvas || !preGameCanvas->ActiveInHierarchy() || !InGameScene()) Stop();
}

void GameStartHold::OnUpdate() {
  if (!holding_ || !preGameCanvas || !preGameCanvas->ActiveInHierarchy()) return;
  for (const engine::Key key : kSlideKeys) {
    if (engine::Input::GetKeyDown(key)) {
      EventManager::GameStartEvent();
      return;
    }
  }
}

void GameStartHold::Begin() {
  holding_ = true;
  Object().OwnerEngine().Time().Hold(kHoldReason);
}

void GameStartHold::Stop() {
  if (!holding_) return;
  holding_ = false;
  if (engine::Engine* e = engine::Engine::CurrentOrNull()) e->Time().Release(kHoldReason);
}

}  // namespace hopfill
