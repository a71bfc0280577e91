#include "game/board/tile.hpp"

#include <algorithm>
#include <atomic>

#include "game/board/tile_object.hpp"

namespace hopfill {

namespace {
// Serials start at 1 so that 0 can mean "no tile" in the visited lists' slots.
std::atomic<std::uint32_t> gNextSerial{1};
}  // namespace

Tile::Tile(std::int32_t x, std::int32_t y, std::int32_t id)
    : X(x), Y(y), ID(id), serial_(gNextSerial.fetch_add(1, std::memory_order_relaxed)) {
  if (serial_ == 0) serial_ = gNextSerial.fetch_add(1, std::memory_order_relaxed);
}

TileGrid::TileGrid(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      cells_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {}

const std::shared_ptr<Tile>& TileGrid::SharedAt(int x, int y) const {
  static const std::shared_ptr<Tile> kNone;
  return Contains(x, y) ? cells_[Index(x, y)] : kNone;
}

void TileGrid::Set(int x, int y, std::shared_ptr<Tile> tile) {
  if (Contains(x, y)) cells_[Index(x, y)] = std::move(tile);
}

int TileGrid::EmptyCount() const {
  return static_cast<int>(std::count(cells_.begin(), cells_.end(), nullptr));
}

TileObjectGrid::TileObjectGrid(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      objects_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)),
      views_(objects_.size()) {}

void TileObjectGrid::Set(int x, int y, engine::SceneObject* object) {
  if (!Contains(x, y)) return;
  objects_[Index(x, y)] = object;
  views_[Index(x, y)] = object ? object->GetComponent<TileObject>() : nullptr;
}

}  // namespace hopfill
