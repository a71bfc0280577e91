#pragma once
// The best result of every won level, kept in a save file of its own through the saveable store
// (encrypted, named after the asset and replaced whole like every other save; a damaged file is
// deleted with the store's warning and the results in memory stay as they were).
//
// A level's best is its fewest slides to a win, with the most stars any of its wins earned (so
// a par corrected later never takes stars away). A level is open once the one before it is won;
// level 1 always is.
//
// Payload, little-endian: the number of won levels N (signed 32-bit), then N records of three
// signed 32-bit values: level (1 and up, in rising order), moves (0 and up), stars (0 to 3).
// A payload that breaks these rules is damaged, as one too short is.
#include <cstdint>
#include <map>
#include <optional>

#include "game/save/saveable.hpp"

namespace hopfill {

struct LevelResult {
  std::int32_t moves = 0;
  std::int32_t stars = 0;
  friend bool operator==(const LevelResult&, const LevelResult&) = default;
};

/// What a new win did to the level's best.
struct RecordedWin {
  std::optional<LevelResult> previous;  // the best before this win; none for a first win
  LevelResult best;                     // the best now
  /// Fewer slides than the previous best (a first win beats nothing).
  [[nodiscard]] bool BeatBest() const { return previous && best.moves < previous->moves; }
};

class LevelResults : public Saveable {
 public:
  LevelResults() = default;

  /// The best result of `level`; none while it has not been won.
  [[nodiscard]] std::optional<LevelResult> Best(std::int32_t level) const;
  [[nodiscard]] bool IsWon(std::int32_t level) const { return results_.contains(level); }
  /// Level 1 always; a later level once the one before it is won.
  [[nodiscard]] bool IsOpen(std::int32_t level) const;
  [[nodiscard]] const std::map<std::int32_t, LevelResult>& All() const { return results_; }

  /// Records a win of `level` (1 and up) in `moves` slides that earned `stars`, and saves when the
  /// best changed. Returns what the win did; a level below 1 records nothing.
  RecordedWin RecordWin(std::int32_t level, std::int32_t moves, std::int32_t stars);
  /// Forgets every result and saves the empty list.
  void Clear();

  void OnEnable() override;

 protected:
  void WriteData(BinaryWriter& writer) const;
  /// Reads every record before changing anything, so a damaged payload leaves the results alone.
  void ReadData(BinaryReader& reader);

 private:
  void SaveNow();

  std::map<std::int32_t, LevelResult> results_;
};

}  // namespace hopfill
