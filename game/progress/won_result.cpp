/*
 * Polls the goal in late updates, records the win once, and writes the text once the won panel
 * shows. The text is composed while recording and kept, so the panel may show in a later frame.
 * recorded_ stops a second save of the same win, and written_ ends the polling.
 */
#include "game/progress/won_result.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/graphic.hpp"
#include "game/flow/level_goal.hpp"
#include "game/flow/move_counter.hpp"
#include "game/progress/star_rule.hpp"
#include "game/ui/level_result_panel.hpp"

namespace hopfill {

std::string WonResultText(std::int32_t par, std::int32_t stars, const RecordedWin& win) {
  std::string text;
  if (par > 0) text = "Par: " + std::to_string(par) + "   " + StarsText(stars);
  std::string best;
  // The previous best is read unchecked here, so BeatBest must hold only when there is one.
  if (win.BeatBest()) {
    best = "New best! It was " + std::to_string(win.previous->moves);
  } else if (win.previous) {
    best = "Best: " + std::to_string(win.best.moves);
  }
  // The line break goes in only after a par line, so with an unknown par the best stands on the
  // first line.
  if (!best.empty()) text += (text.empty() ? "" : "\n") + best;
  return text;
}

// Scene 2 is level 1 and scene 5 is level 4. Record takes 0 as no level to save.
std::int32_t MapLevelOfScene(std::int32_t sceneIndex) { return sceneIndex >= 2 ? sceneIndex - 1 : 0; }

void WonResult::OnStart() {
  // The goal and the panel are authored with the scene: looked up once, not on every frame.
  engine::Engine& e = engine::Engine::Current();
  if (!goal) goal = e.FindObjectOfType<LevelGoal>();
  if (!panel) panel = e.FindObjectOfType<LevelResultPanel>();
}

void WonResult::OnLateUpdate() {
  if (written_) return;
  if (!recorded_) {
    if (!goal || goal->State() != LevelGoalState::won) return;
    Record();
  }
  // The panel writes its lines when it shows (the best's empty): these go in after it.
  if (!panel || panel->Shown() == LevelResultShown::won) Write();
}

void WonResult::Record() {
  recorded_ = true;
  if (!moves) moves = engine::Engine::Current().FindObjectOfType<MoveCounter>();
  const std::int32_t slides = moves ? moves->Moves() : 0;
  const std::int32_t par = goal->Par();
  stars_ = StarsForMoves(slides, par);
  RecordedWin win;
  win.best = {slides, stars_};
  const std::int32_t level = MapLevelOfScene(engine::Engine::Current().ActiveSceneIndex());
  if (results && level > 0) {
    win = results->RecordWin(level, slides, stars_);
  } else if (!results) {
    engine::Log::Warning("WonResult on {}: no results save to keep the best in", Transform().Path());
  }
  text_ = WonResultText(par, stars_, win);
}

void WonResult::Write() {
  written_ = true;
  // A label set beforehand wins over the panel's line. With neither, the text stays available
  // through Text() and the polling still ends.
  if (!label && panel) label = panel->wonBest;
  if (label) label->SetText(text_);
}

}  // namespace hopfill
