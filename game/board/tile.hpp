#pragma once
// The board's cells and the two grids every board user shares: the grid of `Tile`s and the grid of
// tile objects. Both are indexed [x, y]: x is the column (0..Width()-1), y the row (0..Height()-1),
// and tile [x, y] stands at world (x, 0, y).
//
// A `Tile` is a reference object: the grid, the registry, the sliding player and the fills' visited
// lists all see the same object, and the visited lists recognise it by identity (`Serial()`), never
// by value. A cell may be empty (an unmatched map pixel): every user treats it as a hole.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/scene_object.hpp"

namespace hopfill {

class TileObject;

class Tile {
 public:
  Tile(std::int32_t x, std::int32_t y, std::int32_t id);
  Tile(const Tile&) = delete;
  Tile& operator=(const Tile&) = delete;

  const std::int32_t X;  // column; never changes
  const std::int32_t Y;  // row; never changes
  std::int32_t ID;       // the kind, a MapGeneration::ColorID value; painting changes it

  /// A number no other Tile of this run has: what "the same tile" means for the visited lists.
  [[nodiscard]] std::uint32_t Serial() const { return serial_; }

 private:
  std::uint32_t serial_;
};

/// The grid of tiles. Holders share it through a shared_ptr, so "the same array" is one object.
class TileGrid {
 public:
  /// A grid of `width` x `height` empty cells (negative sizes count as 0).
  TileGrid(int width, int height);

  /// The first dimension's length: the number of columns.
  [[nodiscard]] int Width() const { return width_; }
  /// The second dimension's length: the number of rows.
  [[nodiscard]] int Height() const { return height_; }
  [[nodiscard]] bool Contains(int x, int y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_;
  }
  /// The tile at [x, y]; null for an empty cell or a cell off the grid.
  [[nodiscard]] Tile* At(int x, int y) const {
    return Contains(x, y) ? cells_[Index(x, y)].get() : nullptr;
  }
  /// The Serial() of the tile at [x, y] (0 for an empty cell), read without touching the tile.
  [[nodiscard]] std::uint32_t SerialAt(int x, int y) const {
    return Contains(x, y) ? serials_[Index(x, y)] : 0;
  }
  [[nodiscard]] const std::shared_ptr<Tile>& SharedAt(int x, int y) const;
  /// Asks the processor to start loading the tile at [x, y] (no effect off the grid).
  void Prefetch(int x, int y) const {
    if (!Contains(x, y)) return;
    if (const Tile* t = cells_[Index(x, y)].get()) __builtin_prefetch(&t->ID);
  }
  /// Puts `tile` (or nothing) at [x, y]; off the grid it is ignored.
  void Set(int x, int y, std::shared_ptr<Tile> tile);
  /// How many cells hold no tile.
  [[nodiscard]] int EmptyCount() const;

  /// Where [x, y] is stored: row by row (all of row 0 first), as the fills sweep.
  [[nodiscard]] std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }

 private:
  int width_;
  int height_;
  std::vector<std::shared_ptr<Tile>> cells_;
  std::vector<std::uint32_t> serials_;  // each cell's tile's serial, beside it for the fills
};

/// The grid of tile objects, with each one's `TileObject` found once when it is stored.
///
/// A fill reads one TileObject per tile it crosses, a million in a large burst, so neither View()
/// nor LatestIDAt() chases a liveness token per call: each TileObject stored here remembers its
/// cells and clears them when it is destroyed, and a grid going first tells its TileObjects to
/// forget it, so the plain pointers on both sides are never left dangling.
class TileObjectGrid {
 public:
  TileObjectGrid(int width, int height);
  ~TileObjectGrid();
  TileObjectGrid(const TileObjectGrid&) = delete;
  TileObjectGrid& operator=(const TileObjectGrid&) = delete;

  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] int Height() const { return height_; }
  [[nodiscard]] bool Contains(int x, int y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_;
  }
  /// The tile object at [x, y]; absent off the grid, when never set, or once destroyed.
  [[nodiscard]] engine::SceneObject* At(int x, int y) const {
    return Contains(x, y) ? objects_[Index(x, y)].Get() : nullptr;
  }
  /// The TileObject of the tile object at [x, y]; null when there is none (or it was destroyed).
  [[nodiscard]] TileObject* View(int x, int y) const {
    return Contains(x, y) ? views_[Index(x, y)] : nullptr;
  }
  /// Whether a TileObject stands at [x, y] (as View() would give); if so `latest` is its
  /// latestID, read from this grid's own copy, which the TileObject keeps up to date.
  [[nodiscard]] bool LatestIDAt(int x, int y, std::int32_t& latest) const {
    if (!Contains(x, y)) return false;
    const std::size_t i = Index(x, y);
    if (!views_[i]) return false;
    latest = latest_[i];
    return true;
  }
  /// Whether the grid's copy of latestID at [x, y] is `latest`, from that one array alone. A cell
  /// with no TileObject reads 0, so a true answer does not say one stands there: for a fill that
  /// leaves such a cell alone either way, this is the one read a cell already showing its colour
  /// costs.
  [[nodiscard]] bool LatestIDIs(int x, int y, std::int32_t latest) const {
    return Contains(x, y) && latest_[Index(x, y)] == latest;
  }
  void Set(int x, int y, engine::SceneObject* object);

 private:
  friend class TileObject;
  // Row by row: a fill sweeps along +x first, so neighbours it visits in turn sit side by side.
  [[nodiscard]] std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }
  /// Called by a TileObject going away.
  void Forget(std::size_t index, const TileObject* view);
  /// Called by a TileObject whose latestID changes.
  void SetLatest(std::size_t index, std::int32_t latest) { latest_[index] = latest; }

  int width_;
  int height_;
  std::vector<engine::Ref<engine::SceneObject>> objects_;
  std::vector<TileObject*> views_;    // null where there is none or it was destroyed
  std::vector<std::int32_t> latest_;  // each view's latestID
};

}  // namespace hopfill
