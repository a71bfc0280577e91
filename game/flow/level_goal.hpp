#pragma once
// A level the player can win or lose, authored per level (a level without it keeps the level-end
// panel's next and retry buttons on screen and nothing decides for the player).
//
// - Won: the sliding player's character comes to rest on the goal cell [goalX, goalY] after a
//   slide (standing there at the start does not count).
// - Lost: the tile under the character hops, which is what a claim fill or a death fill does to
//   every tile it takes, before the level is won.
// Either way the character stops taking keys, and after `pause` seconds of game time (so the
// player sees the ball on its goal, or the claim over it) LevelGoal clicks the panel's next
// button (won) or retry button (lost), exactly as a press would: a button that is not
// interactable, inactive or missing takes no click, and the panel's own order of actions holds.
// It decides once per scene.
#include <cstdint>

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/routine/routine.hpp"

namespace engine {
class Button;
}

namespace hopfill {

class PlayerController;

enum class LevelGoalState : std::int32_t { playing = 0, won = 1, lost = 2 };

class LevelGoal : public engine::Component {
 public:
  // After the movers' updates and the fills' routines of the frame: it reads what they did.
  std::int32_t goalX = 0;  // = 0; the goal cell's column (map pixel x, from the left)
  std::int32_t goalY = 0;  // = 0; the goal cell's row (map pixel y, from the bottom)
  float pause = 1.0f;      // = 1; seconds of game time between the decision and the click
  engine::Ref<engine::Button> nextButton;   // clicked when won
  engine::Ref<engine::Button> retryButton;  // clicked when lost
  /// Drawn over the goal cell at the start; none: a flat marker of markerColor is made.
  engine::Ref<engine::SceneObject> marker;
  engine::Color markerColor{1.0f, 0.78f, 0.1f, 1.0f};  // = gold
  /// The sliding player to watch; none: the first PlayerController of the scene (the board
  /// builder makes it at start, so a scene file cannot name it).
  engine::Ref<PlayerController> player;

  [[nodiscard]] LevelGoalState State() const { return state_; }
  /// The fewest slides that win the level (0: not known); what a played level is measured by.
  [[nodiscard]] std::int32_t Par() const { return par_; }
  void SetPar(std::int32_t par) { par_ = par; }

  void OnStart() override;
  void OnLateUpdate() override;
  void OnAuthoringChange() override;

  /// The object drawn over the goal cell: the authored marker, else the one made at start.
  [[nodiscard]] engine::SceneObject* ShownMarker() const {
    return marker ? marker.Get() : madeMarker_.Get();
  }

 private:
  PlayerController* Player();
  void PlaceMarker();
  void Decide(LevelGoalState state);
  engine::Routine ClickAfterPause(engine::Ref<engine::Button> button, const char* what);

  LevelGoalState state_ = LevelGoalState::playing;
  std::int32_t par_ = 0;
  bool sawSlide_ = false;  // the character has slid since the level began
  engine::Ref<engine::SceneObject> madeMarker_;
};

}  // namespace hopfill
