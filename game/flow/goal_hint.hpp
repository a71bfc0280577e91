#pragma once
// What a new player on the first level is told to reach. The pre-game screen's bands above and
// below the board are full, so the hint is said in the controls line itself: on the scene the
// flow plays for level 1, that line's words become these, in the keys' and the touch wording.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace hopfill {

class ControlsHint;

class GoalHint : public engine::Component {
 public:
  engine::Ref<ControlsHint> controls;  // none: the ControlsHint of its own object
  std::string keysText = "Slide to the purple diamond: W A S D";
  std::string touchText = "Swipe to the purple diamond";

  /// Whether this scene's controls line says what to reach.
  [[nodiscard]] bool Shown() const { return shown_; }

  void OnStart() override;

  /// Whether the active scene is the one the scene flow plays for level 1.
  [[nodiscard]] static bool InFirstLevel();

 private:
  bool shown_ = false;
};

}  // namespace hopfill
