#include "game/progress/level_results.hpp"

#include <algorithm>
#include <string>

#include "game/progress/star_rule.hpp"

namespace hopfill {

std::optional<LevelResult> LevelResults::Best(std::int32_t level) const {
  const auto it = results_.find(level);
  if (it == results_.end()) return std::nullopt;
  return it->second;
}

bool LevelResults::IsOpen(std::int32_t level) const {
  if (level == 1) return true;
  return level > 1 && IsWon(level - 1);
}

RecordedWin LevelResults::RecordWin(std::int32_t level, std::int32_t moves, std::int32_t stars) {
  RecordedWin win;
  const LevelResult now{std::max(moves, 0), std::clamp(stars, 0, kMaxStars)};
  win.best = now;
  if (level < 1) return win;
  win.previous = Best(level);
  if (win.previous) {
    win.best = {std::min(win.previous->moves, now.moves), std::max(win.previous->stars, now.stars)};
  }
  if (win.previous != win.best) {
    results_[level] = win.best;
    SaveNow();
  }
  return win;
}

void LevelResults::Clear() {
  results_.clear();
  SaveNow();
}

void LevelResults::OnEnable() {
  Initialize(AssetName());
  Load([this](BinaryReader& r) { ReadData(r); });
}

void LevelResults::SaveNow() {
  Save([this](BinaryWriter& w) { WriteData(w); });
}

void LevelResults::WriteData(BinaryWriter& writer) const {
  writer.WriteInt32(static_cast<std::int32_t>(results_.size()));
  for (const auto& [level, result] : results_) {
    writer.WriteInt32(level);
    writer.WriteInt32(result.moves);
    writer.WriteInt32(result.stars);
  }
}

void LevelResults::ReadData(BinaryReader& reader) {
  // The store deletes a payload that does not read as this asset's (EndOfDataError) with its
  // warning, as it deletes one too short: either way the file is not what this game wrote.
  const auto damaged = [](const std::string& what) {
    throw EndOfDataError("not a list of level results: " + what);
  };
  const std::int32_t count = reader.ReadInt32();
  if (count < 0) damaged("a count of " + std::to_string(count));
  std::map<std::int32_t, LevelResult> read;
  std::int32_t last = 0;
  // No room is reserved for `count` records: a wrong count runs into the end of the payload.
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t level = reader.ReadInt32();
    const std::int32_t moves = reader.ReadInt32();
    const std::int32_t stars = reader.ReadInt32();
    if (level <= last) damaged("level " + std::to_string(level) + " after level " + std::to_string(last));
    if (moves < 0) damaged(std::to_string(moves) + " moves for level " + std::to_string(level));
    if (stars < 0 || stars > kMaxStars) {
      damaged(std::to_string(stars) + " stars for level " + std::to_string(level));
    }
    read.emplace(level, LevelResult{moves, stars});
    last = level;
  }
  results_ = std::move(read);
}

}  // namespace hopfill
