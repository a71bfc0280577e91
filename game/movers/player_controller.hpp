#pragma once
// The sliding player: W, S, A or D sets a direction and it slides one tile per frame until the next
// cell is a wall, a hole or off the board. It paints nothing. On a touch screen a swipe does what
// the key of its direction does: one slide per swipe, decided as soon as the finger has travelled
// far enough, so a tap (on a button, or to start) slides nothing. The swipe finger is the primary
// one, followed by itself from where it landed (so a finger that lifts and one that lands in the
// same frame are both read); without touches the mouse swipes alike.
#include <cstdint>
#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "game/board/tile.hpp"

namespace engine {
class InputState;
}

namespace hopfill {

class PlayerController : public engine::Component {
 public:
  enum class Direction : std::int32_t { up = 0, down = 1, left = 2, right = 3 };

  bool doMove = true;           // reacts to keys and slides only while true
  std::int32_t xPosition = 0;   // current column
  std::int32_t yPosition = 0;   // current row
  Direction direction = Direction::up;
  float moveSpeed = 10;         // per second: how fast the drawn position eases to the tile
  std::shared_ptr<TileGrid> tiles;  // the shared grid, for the wall test
  bool isMoving = false;        // a slide is in progress
  bool swipeToMove = true;      // = true; a swipe of the primary pointer slides as its key does
  float swipeDistance = 0.06f;  // = 0.06; the travel that makes a swipe, share of the screen's
                                //   shorter side

  void OnUpdate() override;

  /// Whether cell [x, y] can be entered: on the builder's board, holding a tile, not a wall.
  [[nodiscard]] bool CheckTile(std::int32_t x, std::int32_t y) const;

 private:
  void Move();
  // The direction of a swipe finished in this frame, if one was.
  [[nodiscard]] bool ReadSwipe(Direction& dir);
  [[nodiscard]] bool ReadFingerSwipe(const engine::InputState& input, Direction& dir);
  // Whether a travel `d` from the press is a swipe, and its direction.
  [[nodiscard]] bool SwipeOf(const engine::Vec2& d, const engine::InputState& input,
                             Direction& dir) const;

  static constexpr int kNoFinger = -1;
  bool swipeTracking_ = false;  // the mouse is down and has not made a swipe yet
  int swipeFinger_ = kNoFinger;  // the finger followed for a swipe
  engine::Vec2 swipeStart_{};
};

}  // namespace hopfill
