#pragma once
// A line for a new player on the first level: what to reach. It sits on a UI element (a Text
// saying it, authored with the interface) that it keeps shown only while the first level's scene
// is played, the one the scene flow plays for level 1, and hidden on every other.
#include "engine/core/component.hpp"

namespace hopfill {

class GoalHint : public engine::Component {
 public:
  void OnStart() override;

  /// Whether the active scene is the one the scene flow plays for level 1.
  [[nodiscard]] static bool InFirstLevel();
};

}  // namespace hopfill
