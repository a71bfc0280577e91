#pragma once
// Event assets: data assets that carry one event, shared by reference between the scene objects
// that name the same asset file, across scenes.
//
//   asset.GameEvent().Subscribe(this, &EventResult::ChangeColor);   // listen
//   asset.InvokeEvent();                                             // raise
//
// Handlers run in subscription order, before InvokeEvent returns; (un)subscriptions made while it
// runs count from the next raise. A subscriber removes its own handler (the asset outlives it).
#include <utility>

#include "engine/core/data_asset.hpp"
#include "engine/core/event.hpp"

namespace hopfill {

/// One parameterless event.
class GameEventsSO : public engine::DataAsset {
 public:
  [[nodiscard]] engine::Event<>& GameEvent() { return gameEvent_; }
  [[nodiscard]] const engine::Event<>& GameEvent() const { return gameEvent_; }
  void SetGameEvent(engine::Event<> e) { gameEvent_ = std::move(e); }

  /// Calls every handler in order; nothing when there is none.
  void InvokeEvent() { gameEvent_.Invoke(); }

 private:
  engine::Event<> gameEvent_;
};

/// The base of event assets whose event carries a payload of type T. Abstract: a concrete asset
/// derives from it (BaseGameEventSO<int> is not made on its own).
template <typename T>
class BaseGameEventSO : public engine::DataAsset {
 public:
  [[nodiscard]] engine::Event<T>& GameEvent() { return gameEvent_; }
  [[nodiscard]] const engine::Event<T>& GameEvent() const { return gameEvent_; }
  void SetGameEvent(engine::Event<T> e) { gameEvent_ = std::move(e); }

  /// Calls every handler in order with `t`; nothing when there is none.
  virtual void InvokeEvent(T t) { gameEvent_.Invoke(std::move(t)); }

 protected:
  BaseGameEventSO() = default;

 private:
  engine::Event<T> gameEvent_;
};

}  // namespace hopfill
