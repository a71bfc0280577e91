#pragma once
// The plain baseline that nested-start bursts are measured against: an iterative depth-first walk
// from (x, y) that tries the neighbours +x, -x, +y, -y in that order, each one's own neighbours
// first. `enter(x, y)` decides whether a cell is entered (and marks it); the walk goes on from
// every cell it enters. `stack` keeps its storage between runs.
#include <vector>

namespace bench {

struct WalkFrame {
  int x, y, next;  // next: which neighbour to try next (0..4)
};

template <typename Enter>
void DepthFirstWalk(int x, int y, std::vector<WalkFrame>& stack, Enter enter) {
  static constexpr int dx[] = {1, -1, 0, 0};
  static constexpr int dy[] = {0, 0, 1, -1};
  if (!enter(x, y)) return;
  stack.push_back({x, y, 0});
  while (!stack.empty()) {
    WalkFrame& f = stack.back();
    const int n = f.next++;
    if (n == 4) {
      stack.pop_back();
      continue;
    }
    const int nx = f.x + dx[n], ny = f.y + dy[n];
    if (enter(nx, ny)) stack.push_back({nx, ny, 0});
  }
}

}  // namespace bench
