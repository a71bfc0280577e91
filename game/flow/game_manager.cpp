/*
 * Keeps a scene's win state in step with the win and lose events of the hub. OnCreate subscribes;
 * whichever of OnDisable and the destructor comes first unsubscribes and clears subscribed_, so
 * the other does nothing.
 */
#include "game/flow/game_manager.hpp"

#include "game/flow/event_manager.hpp"
#include "game/save/resource.hpp"

namespace hopfill {

GameManager::~GameManager() {
  // The hub outlives scenes and engines, and an engine that shuts down runs no OnDisable.
  if (subscribed_) EventSetter(false);
}

void GameManager::OnCreate() {
  if (!instance) instance = this;
  EventSetter(true);
}

void GameManager::OnStart() { didWin = false; }

void GameManager::OnDisable() {
  if (subscribed_) EventSetter(false);
}

void GameManager::EventSetter(bool enable) {
  if (enable) {
    EventManager::OnWin.Subscribe(this, &GameManager::WinGameManager);
    EventManager::OnLose.Subscribe(this, &GameManager::LoseGameManager);
  } else {
    EventManager::OnWin.Unsubscribe(this, &GameManager::WinGameManager);
    EventManager::OnLose.Unsubscribe(this, &GameManager::LoseGameManager);
  }
  subscribed_ = enable;
}

void GameManager::WinGameManager() {
  didWin = true;
  wonLevel_ = PreferenceManager::CurrentLevel();
}
// Leaves wonLevel_ alone: after a win and then a loss, WonLevel still names the level won.
void GameManager::LoseGameManager() { didWin = false; }

}  // namespace hopfill
