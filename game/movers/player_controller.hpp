#pragma once
// The sliding player: W, S, A or D sets a direction and it slides one tile per frame until the next
// cell is a wall, a hole or off the board. It paints nothing.
#include <cstdint>
#include <memory>

#include "engine/core/component.hpp"
#include "game/board/tile.hpp"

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

  void OnUpdate() override;

  /// Whether cell [x, y] can be entered: on the builder's board, holding a tile, not a wall.
  [[nodiscard]] bool CheckTile(std::int32_t x, std::int32_t y) const;

 private:
  void Move();
};

}  // namespace hopfill
