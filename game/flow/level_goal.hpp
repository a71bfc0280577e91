#pragma once
// A level the player can win or lose, authored per level (a level without it keeps the level-end
// panel's retry button on screen and nothing decides for the player).
//
// - Won: the sliding player's character comes to rest on the goal cell [goalX, goalY] after a
//   slide (standing there at the start does not count).
// - Lost: the tile under the character hops, which is what a claim fill or a death fill does to
//   every tile it takes, before the level is won. What took it is kept as the reason: "Caught by
//   Blue's claim" (the colour the tile hops into), or "Caught by a trail fading to white".
// Either way the character stops taking keys, and after `pause` seconds of game time (so the
// player sees the ball on its goal, or the claim over it) the result panel shows the result and,
// after its own minimum time, offers Next (won) or Retry: the player's tap on them runs the
// level-end panel's actions. It decides once per scene; the state dump carries the decision
// (`state`) and its reason, so a replay reads the result without a tap.
#include <cstdint>
#include <string>

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/routine/routine.hpp"

namespace engine {
class Button;
}

namespace hopfill {

class LevelResultPanel;
class PlayerController;

enum class LevelGoalState : std::int32_t { playing = 0, won = 1, lost = 2 };

class LevelGoal : public engine::Component {
 public:
  // After the movers' updates and the fills' routines of the frame: it reads what they did.
  std::int32_t goalX = 0;  // = 0; the goal cell's column (map pixel x, from the left)
  std::int32_t goalY = 0;  // = 0; the goal cell's row (map pixel y, from the bottom)
  float pause = 1.0f;      // = 1; seconds of game time between the decision and the result
  /// The level-end panel's buttons: carried for the scene files, which name them; read by
  /// nothing, since the result panel offers its own (the same two buttons in the shipped game).
  engine::Ref<engine::Button> nextButton;
  engine::Ref<engine::Button> retryButton;
  /// Shows the result; none: the first LevelResultPanel of the scene.
  engine::Ref<LevelResultPanel> resultPanel;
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
  /// Why the level was lost ("Caught by Blue's claim"); empty while playing and after a win.
  [[nodiscard]] const std::string& Reason() const { return reason_; }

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
  void Decide(LevelGoalState state, std::string reason);
  engine::Routine ShowAfterPause();

  LevelGoalState state_ = LevelGoalState::playing;
  std::int32_t par_ = 0;
  std::string reason_;
  bool sawSlide_ = false;  // the character has slid since the level began
  engine::Ref<engine::SceneObject> madeMarker_;
};

}  // namespace hopfill
