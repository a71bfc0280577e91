#include "game/ui/level_result_panel.hpp"

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"

namespace hopfill {

std::string LevelResultPanel::WonTitle(std::int32_t level) {
  return fmt::format("Level {} complete", level);
}

std::string LevelResultPanel::MovesLine(std::int32_t moves) {
  return fmt::format("Moves: {}", moves);
}

void LevelResultPanel::OnStart() {
  // Next is offered once the level is won, never during play.
  if (nextButton && shown_ != LevelResultShown::won) nextButton->Object().SetActive(false);
}

void LevelResultPanel::ShowWon(std::int32_t level, std::optional<std::int32_t> moves) {
  title_ = WonTitle(level);
  if (wonTitle) wonTitle->SetText(title_);
  if (wonMoves) wonMoves->SetText(moves ? MovesLine(*moves) : std::string());
  if (wonBest) wonBest->SetText("");
  Show(LevelResultShown::won);
}

void LevelResultPanel::ShowLost(const std::string& what) {
  title_ = what;
  if (lostReason) lostReason->SetText(what);
  Show(LevelResultShown::lost);
}

void LevelResultPanel::Show(LevelResultShown what) {
  if (shown_ != LevelResultShown::none) {
    engine::Log::Warning("LevelResultPanel on {}: a second result in one scene is not shown",
                         Object().Transform().Path());
    return;
  }
  shown_ = what;
  const bool won = what == LevelResultShown::won;
  if (won && wonPanel) wonPanel->SetActive(true);
  if (!won && lostPanel) lostPanel->SetActive(true);
  // Until the minimum is over a tap ends nothing: the player reads the result first.
  if (retryButton) retryButton->SetInteractable(false);
  if (nextButton) nextButton->Object().SetActive(false);
  StartRoutine(OfferButtonsAfterMinimum());
}

engine::Routine LevelResultPanel::OfferButtonsAfterMinimum() {
  // Real time: the player reads the panel whatever game time does (the social SDK may stop it).
  co_await engine::WaitForSecondsRealtime{minimumSeconds};
  if (shown_ == LevelResultShown::won && nextButton) {
    nextButton->Object().SetActive(true);
    nextButton->SetInteractable(true);
  }
  if (retryButton) retryButton->SetInteractable(true);
  waiting_ = true;
}

}  // namespace hopfill
