#pragma once
// How colours become tile kinds and back.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/color.hpp"

namespace engine {
class Texture;
}

namespace hopfill {

using Palette = std::vector<engine::Color>;

/// The kind a map pixel stands for, compared by colour match in the order white, black, red,
/// blue, green, yellow; nullopt for any other colour (a transparent pixel included).
[[nodiscard]] std::optional<std::int32_t> KindOfMapColor(const engine::Color& c);

/// A kind as messages name it: "3 (blue)"; "7 (unknown)" for a value no ColorID has.
[[nodiscard]] std::string KindText(std::int32_t kind);

/// The registry's palette as constructed: white, black, red, green, blue, yellow (green at 3 and
/// blue at 4, unlike the kinds).
[[nodiscard]] Palette DefaultRegistryPalette();

/// The index of the first entry exactly equal to `c` in all four channels; 0 when none.
[[nodiscard]] std::int32_t FirstIndexOf(const Palette& palette, const engine::Color& c);

/// The entry for `id`, or nullopt when the palette has none.
[[nodiscard]] inline std::optional<engine::Color> PaletteEntry(const Palette& p, std::int32_t id) {
  if (id < 0 || static_cast<std::size_t>(id) >= p.size()) return std::nullopt;
  return p[static_cast<std::size_t>(id)];
}

}  // namespace hopfill
