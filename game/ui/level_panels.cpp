/*
 * Connects the end-of-level panels, the start screen and the level labels to the game's events and
 * level values. Win, lose and start events from EventManager show or hide panels, and button
 * presses raise events in turn. Handlers are subscribed on enable and dropped on disable, with a
 * flag or pointer that lets the destructor drop what is still held. LevelCounterUI reads the level
 * once at start, whereas LevelTextViewer follows a counter.
 */
#include "game/ui/level_panels.hpp"

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/input/input_state.hpp"
#include "game/flow/event_manager.hpp"
#include "game/flow/level_after.hpp"

namespace hopfill {

// ---- LevelEndPanel ----------------------------------------------------------------------------

LevelEndPanel::~LevelEndPanel() {
  // The hub outlives the scene: never leave a handler of a destroyed panel in its lists.
  if (subscribed_) Subscribe(false);
}

void LevelEndPanel::OnCreate() {
  if (_nextButton) {
    _nextButton->OnClick().AddListener(*this, &LevelEndPanel::NextLevel);
  } else {
    engine::Log::Error("LevelEndPanel on {} has no _nextButton", Object().Transform().Path());
  }
  if (_retryButton) {
    _retryButton->OnClick().AddListener(*this, &LevelEndPanel::RetryLevel);
  } else {
    engine::Log::Error("LevelEndPanel on {} has no _retryButton", Object().Transform().Path());
  }
}

void LevelEndPanel::OnEnable() { Subscribe(true); }

void LevelEndPanel::OnDisable() { Subscribe(false); }

// The two handlers are added and removed as a pair, so one flag is enough for the destructor to
// know whether anything is left to remove.
void LevelEndPanel::Subscribe(bool on) {
  if (on) {
    EventManager::OnWin.Subscribe(this, &LevelEndPanel::ShowWinUI);
    EventManager::OnLose.Subscribe(this, &LevelEndPanel::ShowLoseUI);
  } else {
    EventManager::OnWin.Unsubscribe(this, &LevelEndPanel::ShowWinUI);
    EventManager::OnLose.Unsubscribe(this, &LevelEndPanel::ShowLoseUI);
  }
  subscribed_ = on;
}

void LevelEndPanel::NextLevel() {
  // Non-interactable first, so a second press before the scene is replaced repeats nothing.
  if (_nextButton) _nextButton->SetInteractable(false);
  // The win is raised while CurrentLevel is still the finished level. The new level is stored
  // before the scene end is raised, so that whatever reacts to it finds the new value.
  EventManager::WinEvent();
  PreferenceManager::SetCurrentLevel(LevelAfter(PreferenceManager::CurrentLevel()));
  EventManager::SceneEndEvent();
}

void LevelEndPanel::RetryLevel() {
  if (_retryButton) _retryButton->SetInteractable(false);
  // CurrentLevel stays as it is, unlike in NextLevel, so the level to play is the same one.
  EventManager::LoseEvent();
  EventManager::SceneEndEvent();
}

void LevelEndPanel::ShowWinUI() {
  if (_winPanel) _winPanel->SetActive(true);
}

void LevelEndPanel::ShowLoseUI() {
  if (_losePanel) _losePanel->SetActive(true);
}

// ---- PressToStart -----------------------------------------------------------------------------

PressToStart::~PressToStart() {
  if (subscribed_) EventManager::OnGameStart.Unsubscribe(this, &PressToStart::TaskOnGameStart);
}

void PressToStart::OnEnable() {
  EventManager::OnGameStart.Subscribe(this, &PressToStart::TaskOnGameStart);
  subscribed_ = true;
}

void PressToStart::OnDisable() {
  EventManager::OnGameStart.Unsubscribe(this, &PressToStart::TaskOnGameStart);
  subscribed_ = false;
}

void PressToStart::OnUpdate() {
  // Once TaskOnGameStart has hidden the canvas, the active check fails and later clicks raise
  // nothing.
  if (engine::Input::GetMouseButtonDown(0) && _preGameCanvas &&
      _preGameCanvas->ActiveInHierarchy()) {
    EventManager::GameStartEvent();
  }
}

void PressToStart::TaskOnGameStart() {
  if (_preGameCanvas) _preGameCanvas->SetActive(false);
}

// ---- level labels -----------------------------------------------------------------------------

std::string LevelCounterText(std::int32_t level) { return fmt::format("#{}", level); }

std::string LevelViewerText(std::int32_t amount) {
  return fmt::format("Current level: {0}", amount);
}

void LevelCounterUI::OnStart() {
  if (!_currentLevelText) {
    engine::Log::Error("LevelCounterUI on {} has no _currentLevelText",
                       Object().Transform().Path());
    return;
  }
  _currentLevelText->SetText(LevelCounterText(PreferenceManager::CurrentLevel()));
}

LevelTextViewer::~LevelTextViewer() { Follow(false); }

void LevelTextViewer::OnEnable() { Follow(true); }

void LevelTextViewer::OnDisable() { Follow(false); }

void LevelTextViewer::Follow(bool on) {
  // The old subscription goes first, through followed_ and not levelProgression, which may name
  // another counter by now. A repeated Follow(true) therefore leaves one subscription, and a
  // repeated Follow(false) does nothing.
  if (followed_) {
    followed_->OnValueChanged.Unsubscribe(this, &LevelTextViewer::SetText);
    followed_ = nullptr;
  }
  if (on && levelProgression) {
    followed_ = levelProgression;
    followed_->OnValueChanged.Subscribe(this, &LevelTextViewer::SetText);
  }
}

void LevelTextViewer::OnStart() {
  levelText = GetComponent<engine::Text>();
  if (!levelText) {
    engine::Log::Error("LevelTextViewer on {} needs a Text on its own object",
                       Object().Transform().Path());
    return;
  }
  if (!levelProgression) {
    engine::Log::Error("LevelTextViewer on {} has no levelProgression counter",
                       Object().Transform().Path());
    return;
  }
  // The subscription reports changes, so the starting amount has to be written here.
  SetText(levelProgression->Amount());
}

void LevelTextViewer::SetText(std::int32_t) {
  // The counter's amount at this moment; on a change it is the notified new amount.
  if (levelText && levelProgression)
    levelText->SetText(LevelViewerText(levelProgression->Amount()));
}

}  // namespace hopfill
