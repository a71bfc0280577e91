#pragma once
// The game's event hub: five parameterless events that announce the course of a level. Parts of
// the game do not call one another to say a level started, was won or lost, or ended; they raise
// and listen here.
//
//   EventManager::OnWin.Subscribe(this, &GameManager::WinGameManager);   // at creation
//   EventManager::OnWin.Unsubscribe(this, &GameManager::WinGameManager); // when disabled
//   EventManager::WinEvent();                                             // the panel's next
//
// Contract:
// - Subscribe appends; the same (object, method) may be present more than once and is then called
//   once per presence. Unsubscribe removes the last equal entry, or does nothing.
// - A raise calls every handler of the list it read at its start, in subscription order, before
//   it returns; (un)subscriptions made by a handler count from the next raise.
// - The lists outlive scenes and engines: every subscriber removes its own handlers (the managers
//   do it when disabled, and again, if still subscribed, when they are destroyed).
// - Main thread only; nothing is locked.
#include <cstddef>

#include "engine/core/event.hpp"

namespace engine {
class Transform;
}

namespace hopfill {

/// One of the hub's events: anyone subscribes and unsubscribes, only the hub raises it.
class HubEvent {
 public:
  template <typename T>
  void Subscribe(T* object, void (T::*method)()) {
    event_.Subscribe(object, method);
  }
  template <typename T>
  void Unsubscribe(T* object, void (T::*method)()) {
    event_.Unsubscribe(object, method);
  }
  [[nodiscard]] std::size_t SubscriberCount() const { return event_.SubscriberCount(); }

 private:
  friend class EventManager;
  void Raise() const { event_.Invoke(); }
  engine::Event<> event_;
};

class EventManager {
 public:
  EventManager() = delete;

  static inline HubEvent OnSceneStart;
  static inline HubEvent OnGameStart;
  static inline HubEvent OnWin;
  static inline HubEvent OnLose;
  static inline HubEvent OnSceneEnd;

  static void SceneStartEvent() { OnSceneStart.Raise(); }
  static void GameStartEvent() { OnGameStart.Raise(); }
  static void WinEvent() { OnWin.Raise(); }
  static void LoseEvent() { OnLose.Raise(); }
  static void SceneEndEvent() { OnSceneEnd.Raise(); }

  /// World position (0, 0, 0) and identity local rotation; the scale is left as it is.
  static void ResetTransform(engine::Transform& trans);
};

}  // namespace hopfill
