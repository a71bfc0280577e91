#pragma once
// The board builder: before the first frame it turns the map image, one pixel per tile, into the
// board: one tile object per cell, a Tile per matched pixel, colours from its palette, raised
// walls, the sliding player on the first red tile, and the grids handed to the tile registry.
//
// Map pixels (x from the left, y from the bottom) match, in this order: white (1,1,1,1) 0,
// black (0,0,0,1) 1 (wall), red (1,0,0,1) 2 (start), blue (0,0,1,1) 3, green (0,1,0,1) 4,
// yellow (1,1,0,1) 5. Any other pixel, a transparent one included, leaves its cell empty: the
// cell's tile object is hidden and every board user treats it as a hole; one warning names the
// map, how many pixels matched nothing and where the first one is.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "engine/io/texture.hpp"
#include "game/board/palette.hpp"
#include "game/board/tile.hpp"

namespace hopfill {

class MapGeneration : public engine::Component {
 public:
  // Its first-frame build must come before the recorded characters' first-frame steps.
  static constexpr int kExecutionOrder = -100;

  enum class ColorID : std::int32_t { white = 0, black = 1, red = 2, blue = 3, green = 4, yellow = 5 };

  std::shared_ptr<engine::Texture> mapTexture;  // the map image
  engine::Ref<engine::SceneObject> parentObj;   // "TileObjects", parent of every tile object
  std::shared_ptr<TileGrid> tiles;              // the board's grid, shared with registry and player
  std::shared_ptr<const engine::ObjectTemplate> tileObjectTemplate;  // carries a TileObject
  std::shared_ptr<const engine::ObjectTemplate> playerObject;        // carries a PlayerController
  std::shared_ptr<TileObjectGrid> instantiatedTiles;                 // [width, height]
  std::int32_t width = 0;   // columns; expected to equal the map's width
  std::int32_t height = 0;  // rows; expected to equal the map's height
  Palette colors;           // everything shown: tiles, characters, fills
  bool createdPlayer = false;  // true once the sliding player has been placed
  /// The map's file, for messages ("" when set in code).
  std::string mapFile;

  /// The one board builder; the latest created wins. Absent once destroyed.
  static engine::Ref<MapGeneration> Instance;

  void OnCreate() override;
  void OnStart() override;

  /// Takes `grid` as the board's grid and runs the layout pass. A grid at least the tile objects'
  /// size is taken whole (from then on the board and the registry work on it; its cells past the
  /// tile objects have none to show them); a smaller one is refused with an error line.
  void GenerateMapCall(std::shared_ptr<TileGrid> grid);
  /// The layout pass: colour, name, the player on the first red tile, walls raised one unit from
  /// where they stand; empty cells hidden. Then the registry gets the same two grids.
  void GenerateMap();

 private:
  void CreateTiles();
  void PlacePlayer(int x, int y);
};

/// A wall's kind as the tile grids hold it (Tile::ID).
inline constexpr std::int32_t kWallKind = static_cast<std::int32_t>(MapGeneration::ColorID::black);

}  // namespace hopfill
