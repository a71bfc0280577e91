/*
 * Stateless lookups between colours, tile kinds and palette positions.
 */
#include "game/board/palette.hpp"

#include <algorithm>
#include <array>
#include <iterator>

namespace hopfill {

std::optional<std::int32_t> KindOfMapColor(const engine::Color& c) {
  // The position in this table is the kind that is returned, so the order must stay that of
  // MapGeneration::ColorID: a blue pixel matches entry 3 and becomes kind 3.
  static constexpr std::array<engine::Color, 6> kTable = {
      engine::Color::White(), engine::Color::Black(), engine::Color::Red(),
      engine::Color::Blue(),  engine::Color::Green(), engine::Color::Yellow()};
  for (std::size_t i = 0; i < kTable.size(); ++i) {
    if (engine::ColorsMatch(c, kTable[i])) return static_cast<std::int32_t>(i);
  }
  return std::nullopt;
}

std::string KindText(std::int32_t kind) {
  static const char* const kNames[] = {"white", "black", "red", "blue", "green", "yellow"};
  // Checked before the name is looked up, so a negative kind never indexes the array: -1 gives "-1
  // (unknown)".
  const bool known = kind >= 0 && kind < static_cast<std::int32_t>(std::size(kNames));
  return std::to_string(kind) + " (" + (known ? kNames[kind] : "unknown") + ")";
}

Palette DefaultRegistryPalette() {
  return {engine::Color::White(), engine::Color::Black(), engine::Color::Red(),
          engine::Color::Green(), engine::Color::Blue(),  engine::Color::Yellow()};
}

std::int32_t FirstIndexOf(const Palette& palette, const engine::Color& c) {
  const auto it = std::find(palette.begin(), palette.end(), c);
  // A missing colour and a match on the first entry both give 0, so callers cannot tell them
  // apart.
  return it == palette.end() ? 0 : static_cast<std::int32_t>(it - palette.begin());
}

}  // namespace hopfill
