#pragma once
// A label that counts the sliding player's slides: "Moves: N" (prefix + N). A slide counts when
// the character starts to move; a key that pushes it straight into a wall moves nothing and does
// not count.
#include <cstdint>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace engine {
class Text;
}

namespace hopfill {

class PlayerController;

class MoveCounter : public engine::Component {
 public:
  engine::Ref<engine::Text> label;  // none: the Text of its own object
  std::string prefix = "Moves: ";   // = "Moves: "
  /// The player to count; none: the first PlayerController of the scene (made by the board
  /// builder at start).
  engine::Ref<PlayerController> player;

  [[nodiscard]] std::int32_t Moves() const { return moves_; }

  void OnStart() override;
  void OnLateUpdate() override;

 private:
  void Show();

  std::int32_t moves_ = 0;
  bool wasMoving_ = false;
};

}  // namespace hopfill
