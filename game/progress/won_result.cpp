#include "game/progress/won_result.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/graphic.hpp"
#include "game/flow/level_goal.hpp"
#include "game/flow/move_counter.hpp"
#include "game/progress/star_rule.hpp"

namespace hopfill {

std::string WonResultText(std::int32_t moves, std::int32_t par, const RecordedWin& win) {
  std::string text = "Moves: " + std::to_string(moves);
  if (par > 0) text += "   Par: " + std::to_string(par) + "\n" + StarsText(StarsForMoves(moves, par));
  if (win.BeatBest()) {
    text += "\nNew best! It was " + std::to_string(win.previous->moves);
  } else if (win.previous) {
    text += "\nBest: " + std::to_string(win.best.moves);
  }
  return text;
}

std::int32_t MapLevelOfScene(std::int32_t sceneIndex) { return sceneIndex >= 2 ? sceneIndex - 1 : 0; }

void WonResult::OnStart() {
  if (!label) label = GetComponent<engine::Text>();
}

void WonResult::OnLateUpdate() {
  if (recorded_) return;
  engine::Engine& e = engine::Engine::Current();
  if (!goal) goal = e.FindObjectOfType<LevelGoal>();
  if (!goal || goal->State() != LevelGoalState::won) return;
  Record();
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
  if (label) label->SetText(WonResultText(slides, par, win));
  if (shown) shown->SetActive(true);
}

}  // namespace hopfill
