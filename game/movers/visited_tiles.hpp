#pragma once
// A fill's visited list: a list of Tile references compared by identity, with O(1) membership.
//
// Each cell has a slot holding the serial of the tile last added there and the epoch it was added
// in; a tile is on the list when its cell's slot names it in the current epoch. Emptying the list
// is an epoch bump, so it costs nothing however many tiles it held. A tile whose slot was taken by
// another tile of the same cell (a grid replaced by the analyser) moves to a small side list, so
// identity holds exactly: the list never confuses two tiles, and never forgets one until emptied.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "game/board/tile.hpp"

namespace hopfill {

class VisitedTiles {
 public:
  [[nodiscard]] bool Contains(const Tile& tile) const { return Contains(tile.X, tile.Y, tile.Serial()); }
  /// The same for the tile of that serial standing at [x, y], without touching the tile itself.
  [[nodiscard]] bool Contains(std::int32_t x, std::int32_t y, std::uint32_t serial) const {
    const std::size_t i = SlotIndex(x, y);
    if (i < slots_.size() && slots_[i].epoch == epoch_ && slots_[i].serial == serial) return true;
    return !displaced_.empty() && displaced_.count(serial) != 0;
  }

  /// Adds `tile`; adding a tile that is on the list already keeps it there (the count still rises,
  /// as a list's length would). Always inline: a fill adds every tile it enters.
  [[gnu::always_inline]] void Add(const Tile& tile) {
    ++count_;
    const std::size_t i = SlotIndex(tile);
    if (i >= slots_.size()) [[unlikely]] {
      AddOutside(tile);
      return;
    }
    Slot& s = slots_[i];
    if (s.epoch == epoch_ && s.serial != tile.Serial() && s.serial != 0) [[unlikely]] {
      displaced_.insert(s.serial);
    }
    s.serial = tile.Serial();
    s.epoch = epoch_;
  }

  /// Empties the list.
  void Clear() {
    count_ = 0;
    displaced_.clear();
    if (++epoch_ == 0) {  // wrapped: old stamps could read as current, so wipe them once
      for (Slot& s : slots_) s = Slot{};
      epoch_ = 1;
    }
  }

  /// How many additions since the list was last emptied (duplicates included).
  [[nodiscard]] std::int64_t Count() const { return count_; }
  [[nodiscard]] bool Empty() const { return count_ == 0; }

  /// Sizes the slots for a grid up front (optional: Add grows them when needed).
  void Reserve(int width, int height);

 private:
  struct Slot {
    std::uint32_t serial = 0;
    std::uint32_t epoch = 0;
  };
  [[nodiscard]] std::size_t SlotIndex(const Tile& t) const { return SlotIndex(t.X, t.Y); }
  [[nodiscard]] std::size_t SlotIndex(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return slots_.size();
    // Row by row, as the fills sweep (+x first).
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }
  /// Makes room for the cell of `t`; false when it lies outside any sensible board.
  bool Grow(const Tile& t);
  /// Add() for a tile past the slots: grows them, or keeps the tile aside. Out of line, as a fill
  /// over a reserved board never comes here.
  void AddOutside(const Tile& tile);

  std::vector<Slot> slots_;
  int width_ = 0;
  int height_ = 0;
  std::uint32_t epoch_ = 1;
  std::int64_t count_ = 0;
  std::unordered_set<std::uint32_t> displaced_;
};

}  // namespace hopfill
