#pragma once
#include "engine/data/type_registry.hpp"

#include <cstdint>

namespace hopfill {

/// The largest board a data file may ask for: each side 1 to kMaxBoardSide tiles, and no more
/// than kMaxBoardCells tiles in all (each tile is a scene object with its components: about a
/// kilobyte, so the cap keeps a board within a few gigabytes).
inline constexpr std::int32_t kMaxBoardSide = 16384;
inline constexpr std::int64_t kMaxBoardCells = std::int64_t{1} << 22;  // 2048 x 2048

/// Registers ColorID, MapGeneration, TileManager and TileObject with every field by its name.
/// The grids are dumped, never read: a grid of tiles as an array of columns of IDs (null for a
/// hole), a grid of tile objects as its [width, height].
void RegisterBoardTypes(engine::TypeRegistry& registry);

/// The grid as the dump shows it: an array of columns, each an array of IDs, null for a hole.
[[nodiscard]] engine::Json DumpTileGrid(const class TileGrid* grid);

}  // namespace hopfill
