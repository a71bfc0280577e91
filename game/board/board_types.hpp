#pragma once
#include "engine/io/type_registry.hpp"

namespace hopfill {

/// Registers ColorID, MapGeneration, TileManager and TileObject with every field by its name.
/// The grids are dumped, never read: a grid of tiles as an array of columns of IDs (null for a
/// hole), a grid of tile objects as its [width, height].
void RegisterBoardTypes(engine::TypeRegistry& registry);

/// The grid as the dump shows it: an array of columns, each an array of IDs, null for a hole.
[[nodiscard]] engine::Json DumpTileGrid(const class TileGrid* grid);

}  // namespace hopfill
