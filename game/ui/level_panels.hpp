#pragma once
// Small interface components a scene combines as it needs. They reach the rest of the game only
// through the event hub and the level stores.
//
// - LevelEndPanel: the next and retry buttons of a level, and the win and lose panels it shows.
//   Its next and retry actions are the only raisers of OnWin and OnLose in the game:
//     next:  next button non-interactable, OnWin, stored level + 1, OnSceneEnd
//     retry: retry button non-interactable, OnLose, OnSceneEnd (the stored level stays)
//   It appends its actions to the buttons at creation, so a UI manager that clears the same
//   buttons before the first frame takes them away again. It listens to OnWin and OnLose while
//   it is enabled, so it belongs on an object shown while the level is played.
// - PressToStart: the first press of the primary pointer (anywhere) while the pre-game screen is
//   shown raises OnGameStart, which hides that screen; later presses do nothing.
// - LevelCounterUI: "#" and the stored level, written once before the first frame.
// - LevelTextViewer: "Current level: {0}" with a counter's amount, rewritten on every change of
//   the counter while it is enabled.
// - DescriptionViewer: a note for whoever edits the scene; no behaviour.
#include <cstdint>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"
#include "game/save/resource.hpp"

namespace hopfill {

class LevelEndPanel : public engine::Component {
 public:
  ~LevelEndPanel() override;

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend void RegisterUiTypes(engine::TypeRegistry& registry);

  void NextLevel();
  void RetryLevel();
  void ShowWinUI();
  void ShowLoseUI();
  void Subscribe(bool on);

  engine::Ref<engine::SceneObject> _winPanel;   // shown on OnWin; expected to start hidden
  engine::Ref<engine::SceneObject> _losePanel;  // shown on OnLose; expected to start hidden
  engine::Ref<engine::Button> _nextButton;      // runs NextLevel
  engine::Ref<engine::Button> _retryButton;     // runs RetryLevel
  bool subscribed_ = false;
};

class PressToStart : public engine::Component {
 public:
  ~PressToStart() override;

  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

 private:
  friend void RegisterUiTypes(engine::TypeRegistry& registry);

  void TaskOnGameStart();

  engine::Ref<engine::SceneObject> _preGameCanvas;  // the pre-game screen
  bool subscribed_ = false;
};

class LevelCounterUI : public engine::Component {
 public:
  void OnStart() override;

 private:
  friend void RegisterUiTypes(engine::TypeRegistry& registry);

  engine::Ref<engine::Text> _currentLevelText;
};

/// "Current level: {0}" with `amount` in decimal.
[[nodiscard]] std::string LevelViewerText(std::int32_t amount);
/// "#" followed by `level` in decimal.
[[nodiscard]] std::string LevelCounterText(std::int32_t level);

class LevelTextViewer : public engine::Component {
 public:
  ~LevelTextViewer() override;

  void OnEnable() override;
  void OnDisable() override;
  void OnStart() override;

 private:
  friend void RegisterUiTypes(engine::TypeRegistry& registry);

  void SetText(std::int32_t amount);
  void Follow(bool on);

  engine::Ref<Resource> levelProgression;  // authored: the counter shown
  engine::Ref<engine::Text> levelText;     // the label on this object, fetched at start
  engine::Ref<Resource> followed_;         // the counter subscribed to, while enabled
};

class DescriptionViewer : public engine::Component {
 public:
  std::string description;  // = ""; a note for the scene's editor
};

}  // namespace hopfill
