#pragma once
// The game's own result screen, a layer over the level-end panel: when the level's goal decides,
// it shows the won panel (the level, the moves taken, and a line for the best result, left empty
// while none is known) or the lost panel with what happened ("Caught by Blue's claim"), keeps
// the player's taps off its buttons for `minimumSeconds` of real time, and then offers them:
// Next (shown only now, after a win) and Retry. Their clicks are the level-end panel's own
// actions (next: OnWin, the stored level + 1, OnSceneEnd; retry: OnLose, OnSceneEnd), so nothing
// of the template changes: the result is simply seen before the scene goes.
//
// Before a decision Next is hidden (a level is not skipped by one stray tap) and Retry works.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/routine/routine.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"

namespace hopfill {

enum class LevelResultShown : std::int32_t { none = 0, won = 1, lost = 2 };

class LevelResultPanel : public engine::Component {
 public:
  /// Real seconds a result stays up before its buttons take a tap.
  static constexpr float kDefaultMinimumSeconds = 1.5f;

  engine::Ref<engine::SceneObject> wonPanel;  // shown on a win; expected to start hidden
  engine::Ref<engine::Text> wonTitle;         // "Level 12 complete"
  engine::Ref<engine::Text> wonMoves;         // "Moves: 5"
  /// The level's best result, for whoever keeps one (par, stars); written empty here.
  engine::Ref<engine::Text> wonBest;
  engine::Ref<engine::SceneObject> lostPanel;     // shown on a loss; expected to start hidden
  engine::Ref<engine::Text> lostReason;           // "Caught by Blue's claim"
  engine::Ref<engine::Button> nextButton;         // the level-end panel's; hidden until a win
  engine::Ref<engine::Button> retryButton;        // the level-end panel's
  float minimumSeconds = kDefaultMinimumSeconds;  // = 1.5

  void OnStart() override;

  /// Shows the won panel of `level`, with the moves when they were counted.
  void ShowWon(std::int32_t level, std::optional<std::int32_t> moves);
  /// Shows the lost panel saying `what` happened.
  void ShowLost(const std::string& what);

  [[nodiscard]] LevelResultShown Shown() const { return shown_; }
  /// The result's first line as shown: "Level 3 complete", or what lost it.
  [[nodiscard]] const std::string& Title() const { return title_; }
  /// True once the minimum time is over and the buttons wait for the player's tap.
  [[nodiscard]] bool WaitingForTap() const { return waiting_; }

  /// "Level 12 complete".
  [[nodiscard]] static std::string WonTitle(std::int32_t level);
  /// "Moves: 5".
  [[nodiscard]] static std::string MovesLine(std::int32_t moves);

 private:
  void Show(LevelResultShown what);
  engine::Routine OfferButtonsAfterMinimum();

  LevelResultShown shown_ = LevelResultShown::none;
  std::string title_;
  bool waiting_ = false;
};

}  // namespace hopfill
