#pragma once
// The tile registry: the one place the movers and the design tools reach the board through once it
// is built. It holds the very grids the builder holds, recolours single tiles, keeps a palette of
// its own for stage masks and image export, and re-reads tile kinds from an image.
#include <cstdint>
#include <memory>

#include "engine/core/component.hpp"
#include "engine/io/texture.hpp"
#include "game/board/palette.hpp"
#include "game/board/tile.hpp"

namespace hopfill {

class FakeFill;

class TileManager : public engine::Component {
 public:
  std::shared_ptr<engine::Texture> mapSprite;       // board-sized image the PNG export sizes by
  std::shared_ptr<engine::Texture> fakeFillSprite;  // fill preview re-read by RegenerateTileIDS
  std::shared_ptr<TileGrid> tiles;                  // set by the builder's layout pass
  std::shared_ptr<TileObjectGrid> instantiatedTiles;  // set by the builder's layout pass
  /// For stage masks and the PNG export only; as constructed: white, black, red, green, blue,
  /// yellow.
  Palette colors = DefaultRegistryPalette();

  /// The one registry; the latest created wins. Absent once destroyed.
  static engine::Ref<TileManager> Instance;

  void OnCreate() override;

  /// Shows the builder's palette colour [ID] on the tile object at [x, y] at once; the tile's own
  /// ID is the caller's to write. An empty cell, a cell off the board or an ID the palette lacks
  /// changes nothing.
  void SetTileColor(std::int32_t x, std::int32_t y, std::int32_t ID);
  /// Re-reads the kinds of the existing tiles from fakeFillSprite, matched as map pixels are;
  /// unmatched pixels and empty cells keep what they have. No tile object changes.
  void RegenerateTileIDS();
  /// The board as an image: each tile's kind through this registry's palette, empty cells
  /// transparent (0, 0, 0, 0), and kinds the palette lacks transparent too. Empty when no board.
  [[nodiscard]] engine::Texture BoardImage() const;
  /// At the end of this frame: writes the board as a PNG the size of mapSprite (each tile's kind
  /// through this registry's palette, row 0 at the bottom) to the data folder's
  /// "/04_Prefabs/_LevelDesign/FakeFill/FakeFill.png", creating the folders, then ticks
  /// `fakeFill.doFill`. A failed write is an error line naming the path; the preview still runs.
  void GeneratePNG(FakeFill& fakeFill);
};

}  // namespace hopfill
