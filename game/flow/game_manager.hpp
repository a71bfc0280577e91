#pragma once
// The game state of a scene: whether the level was won, for the analytics line at scene end. Its
// registered instance also hosts the delayed calls of VaskUtility::FunctionDelayer.
#include <cstdint>
#include <optional>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace hopfill {

class GameManager : public engine::Component {
 public:
  ~GameManager() override;

  bool hasTutorial = false;  // = false; carried for scene data, read by nothing
  bool didWin = false;       // true after OnWin, false after OnLose; false at every scene start

  /// The stored level when OnWin was raised (the level just won, before the next one is stored);
  /// none until a win in this scene. The win line names it, also at the last level, where the
  /// stored level does not move on.
  [[nodiscard]] std::optional<std::int32_t> WonLevel() const { return wonLevel_; }

  /// The registered game state: the first live one created; absent once it is destroyed. A
  /// second game state never replaces a live one (but it subscribes all the same).
  static inline engine::Ref<GameManager> instance;

  /// Registers (when no live one is) and subscribes to OnWin and OnLose.
  void OnCreate() override;
  void OnStart() override;
  /// Unsubscribes for good: enabling it again does not subscribe again.
  void OnDisable() override;

 private:
  void EventSetter(bool enable);
  void WinGameManager();
  void LoseGameManager();

  bool subscribed_ = false;
  std::optional<std::int32_t> wonLevel_;
};

}  // namespace hopfill
