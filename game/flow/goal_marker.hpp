#pragma once
// What shows the player where a level's goal is: a plate on the goal cell and, above it, a
// beacon that floats higher than the top of any wall. The camera looks down on the board from
// above the walls, so the line from it to any point higher than every wall top passes over all of
// them: whatever walls stand in front of the goal, the beacon is in sight at any camera tilt and
// window shape. Both parts are drawn unlit in the one colour, so they read the same in every
// light (and a screenshot can find them).
#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace engine {
class Transform;
}

namespace hopfill {

class GoalMarker : public engine::Component {
 public:
  /// Height of the marker's origin, the plate's: just above a resting floor tile.
  static constexpr float kPlateHeight = 0.12f;

  /// A marker object under `parent`, named "GoalMarker", with its plate and beacon; its origin is
  /// to be put over the goal cell at kPlateHeight.
  static GoalMarker& Make(engine::Transform& parent, const engine::Color& color);

  [[nodiscard]] const engine::Color& Color() const { return color_; }
  /// Recolours both parts.
  void SetColor(const engine::Color& color);

 private:
  engine::Color color_ = engine::Color::White();
  engine::Ref<engine::SceneObject> plate_, beacon_;
};

}  // namespace hopfill
