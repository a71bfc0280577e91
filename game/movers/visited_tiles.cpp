#include "game/movers/visited_tiles.hpp"

#include <algorithm>

namespace hopfill {

namespace {
constexpr std::int64_t kMaxSlots = std::int64_t{64} * 1024 * 1024;
}

void VisitedTiles::Reserve(int width, int height) {
  if (width <= width_ && height <= height_) return;
  Tile probe(std::max(width, 1) - 1, std::max(height, 1) - 1, 0);
  Grow(probe);
}

void VisitedTiles::AddOutside(const Tile& tile) {
  if (!Grow(tile)) {
    displaced_.insert(tile.Serial());  // a cell no grid of ours can have: kept aside
    return;
  }
  Slot& s = slots_[SlotIndex(tile)];
  // Freshly grown, so the slot holds no tile of this epoch that would be displaced.
  s.serial = tile.Serial();
  s.epoch = epoch_;
}

bool VisitedTiles::Grow(const Tile& t) {
  if (t.X < 0 || t.Y < 0) return false;
  const int w = std::max(width_, t.X + 1);
  const int h = std::max(height_, t.Y + 1);
  if (static_cast<std::int64_t>(w) * h > kMaxSlots) return false;
  std::vector<Slot> grown(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int x = 0; x < width_; ++x) {
    for (int y = 0; y < height_; ++y) {
      grown[static_cast<std::size_t>(y) * w + x] =
          slots_[static_cast<std::size_t>(y) * width_ + x];
    }
  }
  slots_ = std::move(grown);
  width_ = w;
  height_ = h;
  return true;
}

}  // namespace hopfill
