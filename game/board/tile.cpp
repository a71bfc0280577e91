/*
 * Stores the board as flat arrays addressed by cell, with side arrays kept in step: tile serials
 * beside the tiles, and views with their latest IDs beside the objects. Writes outside a grid are
 * ignored.
 */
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
  // The counter wraps to 0 after 4294967295; that value is reserved, so another is drawn.
  if (serial_ == 0) serial_ = gNextSerial.fetch_add(1, std::memory_order_relaxed);
}

TileGrid::TileGrid(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      cells_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)),
      serials_(cells_.size(), 0) {}

const std::shared_ptr<Tile>& TileGrid::SharedAt(int x, int y) const {
  // The function returns a reference, so a cell outside the grid needs a lasting null pointer to
  // refer to.
  static const std::shared_ptr<Tile> kNone;
  return Contains(x, y) ? cells_[Index(x, y)] : kNone;
}

void TileGrid::Set(int x, int y, std::shared_ptr<Tile> tile) {
  if (!Contains(x, y)) return;
  // Must precede the move below, which leaves tile empty.
  serials_[Index(x, y)] = tile ? tile->Serial() : 0;
  cells_[Index(x, y)] = std::move(tile);
}

int TileGrid::EmptyCount() const {
  return static_cast<int>(std::count(cells_.begin(), cells_.end(), nullptr));
}

TileObjectGrid::TileObjectGrid(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      objects_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)),
      views_(objects_.size(), nullptr), latest_(objects_.size(), 0) {}

TileObjectGrid::~TileObjectGrid() {
  for (std::size_t i = 0; i < views_.size(); ++i) {
    if (views_[i]) views_[i]->ForgetCell(this, i);
  }
}

void TileObjectGrid::Set(int x, int y, engine::SceneObject* object) {
  if (!Contains(x, y)) return;
  const std::size_t i = Index(x, y);
  // The old view is released before the slot is overwritten, while its pointer is still known.
  if (views_[i]) views_[i]->ForgetCell(this, i);
  objects_[i] = object;
  TileObject* view = object ? object->GetComponent<TileObject>() : nullptr;
  views_[i] = view;
  latest_[i] = 0;
  if (view) {
    view->RememberCell(this, i);
    latest_[i] = view->LatestID();
  }
}

void TileObjectGrid::Forget(std::size_t index, const TileObject* view) {
  // The slot may hold another view by now; a call from the former one then changes nothing.
  if (index < views_.size() && views_[index] == view) {
    views_[index] = nullptr;
    latest_[index] = 0;
  }
}

}  // namespace hopfill
