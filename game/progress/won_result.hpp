#pragma once
// The result of a won level: once the level's goal is won, WonResult rates the slides the move
// counter counted against the goal's par, keeps the level's best in the results save at once (a
// player who quits on the won panel keeps it), and, when the won panel shows, writes its part of
// the panel: the par and the stars, and the best (beaten, or as it stands). The panel itself shows
// the level and the moves.
//
// The level is the game scene being played (scene index - 1), the number its map shows: a
// stored level past the last game scene plays an earlier scene again, and counts for it. A scene
// played alone (not from the scene list) keeps no result.
#include <cstdint>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "game/progress/level_results.hpp"

namespace engine {
class Text;
}

namespace hopfill {

class LevelGoal;
class LevelResultPanel;
class MoveCounter;

/// The won panel's lines for a win of a level whose par is `par` (0: not known, so no par and no
/// stars), earning `stars`, and what the win did to the level's best: "Par: 4   ★★☆" and "New
/// best! It was 7" or "Best: 4" (none on a first win).
[[nodiscard]] std::string WonResultText(std::int32_t par, std::int32_t stars, const RecordedWin& win);

/// The map's level of the game scene at `sceneIndex`: index - 1, or 0 (none) for the logo, the
/// loading scene and a scene played alone.
[[nodiscard]] std::int32_t MapLevelOfScene(std::int32_t sceneIndex);

class WonResult : public engine::Component {
 public:
  // After the goal's and the move counter's late updates: it reads what they decided.
  static constexpr int kExecutionOrder = 50;

  engine::Ref<LevelResults> results;      // the results save
  engine::Ref<LevelResultPanel> panel;    // none: the scene's first
  engine::Ref<engine::Text> label;        // none: the panel's line for the best
  engine::Ref<LevelGoal> goal;            // none: the scene's first
  engine::Ref<MoveCounter> moves;         // none: the scene's first

  /// Whether this level's win has been recorded.
  [[nodiscard]] bool Recorded() const { return recorded_; }
  [[nodiscard]] std::int32_t Stars() const { return stars_; }
  /// The lines written (or to be written) on the won panel.
  [[nodiscard]] const std::string& Text() const { return text_; }

  void OnStart() override;
  void OnLateUpdate() override;

 private:
  void Record();
  void Write();

  bool recorded_ = false;
  bool written_ = false;
  std::int32_t stars_ = 0;
  std::string text_;
};

}  // namespace hopfill
