#pragma once
// The result of a won level: once the level's goal is won, WonResult rates the slides the move
// counter counted against the goal's par, keeps the level's best in the results save, and writes
// the line the won panel shows ("Moves: 5  Par: 4", the stars, and the best: beaten or standing).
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
class MoveCounter;

/// The won panel's result line for a win in `moves` slides of a level whose par is `par` (0:
/// not known, so no par and no stars are shown) and what the win did to the level's best.
[[nodiscard]] std::string WonResultText(std::int32_t moves, std::int32_t par, const RecordedWin& win);

/// The map's level of the game scene at `sceneIndex`: index - 1, or 0 (none) for the logo, the
/// loading scene and a scene played alone.
[[nodiscard]] std::int32_t MapLevelOfScene(std::int32_t sceneIndex);

class WonResult : public engine::Component {
 public:
  // After the goal's and the move counter's late updates: it reads what they decided.
  static constexpr int kExecutionOrder = 50;

  engine::Ref<LevelResults> results;  // the results save
  engine::Ref<engine::Text> label;     // none: the Text of its own object
  /// Switched on when the result is known (an element of its own over the won panel); none:
  /// nothing is switched.
  engine::Ref<engine::SceneObject> shown;
  engine::Ref<LevelGoal> goal;         // none: the first LevelGoal of the scene
  engine::Ref<MoveCounter> moves;      // none: the first MoveCounter of the scene

  /// Whether this level's win has been recorded.
  [[nodiscard]] bool Recorded() const { return recorded_; }
  [[nodiscard]] std::int32_t Stars() const { return stars_; }

  void OnStart() override;
  void OnLateUpdate() override;

 private:
  void Record();

  bool recorded_ = false;
  std::int32_t stars_ = 0;
};

}  // namespace hopfill
