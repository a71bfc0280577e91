// The level checker's rule for a level's goal: a cell the ball can come to rest on after a slide.
#include <array>
#include <deque>
#include <vector>

#include <fmt/format.h>

#include "engine/core/scene_object.hpp"
#include "game/board/map_generation.hpp"
#include "game/flow/level_goal.hpp"
#include "game/tools/level_check_rules.hpp"

namespace hopfill {

namespace {

// Every cell where a slide from `start` (one or more) comes to rest, as the sliding player moves:
// one cell at a time until the next is off the board, a hole or a wall.
std::vector<bool> RestCells(const SceneRules::Board& board, std::pair<int, int> start) {
  std::vector<bool> reached(static_cast<std::size_t>(board.width) * static_cast<std::size_t>(board.height));
  static constexpr std::array<std::pair<int, int>, 4> kSteps{{{0, 1}, {0, -1}, {-1, 0}, {1, 0}}};
  std::deque<std::pair<int, int>> queue{start};
  while (!queue.empty()) {
    const auto [x, y] = queue.front();
    queue.pop_front();
    for (const auto& [dx, dy] : kSteps) {
      int rx = x, ry = y;
      while (board.Enterable(rx + dx, ry + dy)) {
        rx += dx;
        ry += dy;
      }
      if ((rx == x && ry == y) || reached[board.Index(rx, ry)]) continue;  // blocked: no slide
      reached[board.Index(rx, ry)] = true;
      queue.emplace_back(rx, ry);
    }
  }
  return reached;
}

}  // namespace

bool SceneRules::Board::Enterable(int x, int y) const {
  const auto kind = KindAt(x, y);
  return kind && *kind != kWallKind;
}

void SceneRules::CheckGoal(const LevelGoal& g, const Board& board) {
  const std::string who = g.Object().Transform().Path();
  const int x = g.goalX, y = g.goalY;
  if (!board.Contains(x, y)) {
    Report(g, x < 0 || x >= board.width ? "goalX" : "goalY", "",
           fmt::format("{}'s goal ({}, {}) is off the {} x {} board: the level cannot be won", who,
                       x, y, board.width, board.height));
    return;
  }
  const auto kind = board.KindAt(x, y);
  if (!kind || *kind == kWallKind) {
    Report(g, "goalX", "",
           fmt::format("{}'s goal ({}, {}) is on {}: the ball cannot rest there, so the level "
                       "cannot be won",
                       who, x, y, kind ? "a wall" : "a hole of the map"));
    return;
  }
  if (!board.start) return;  // no start tile, said once for the board
  const std::vector<bool> reached = RestCells(board, *board.start);
  if (!reached[board.Index(x, y)]) {
    Report(g, "goalX", "",
           fmt::format("{}'s goal ({}, {}) is a cell where no slide from the start ({}, {}) comes "
                       "to rest: the level cannot be won",
                       who, x, y, board.start->first, board.start->second));
  }
}

}  // namespace hopfill
