#pragma once
// The scanline fill analyser, a level-design aid that runs while a level is being authored.
//
// Before the first frame (after the board builder's build) it decodes `tileSetSprite` into a grid
// of its own and hands that grid to the board builder, so the board shows it. Ticking `fill` (in
// the scene file, or in the inspector) runs one pass: in scan order (each column bottom to top,
// columns left to right) every tile the tile check finds fillable is recoloured to the checked
// colour at once, marked by a red cube three units above the board, and the analysed colours are
// painted into `generatedTexture`. `fill` clears itself at the end of the pass.
//
// The tile check of a tile T at (X, Y), with C the checked colour:
//   wall                     -> not fillable, neighborCount 909
//   already C                -> fillable,     neighborCount 404
//   else, with B below, L to the left and U up-left ([X - 1, Y + 1], only when Y + 1 < height):
//   walls(B, L) = 0          -> fillable when both are C and U is C or a wall
//   walls(B, L) = 1          -> fillable when the other is C and U is C or a wall
//   walls(B, L) = 2          -> fillable when the first non-wall tile up the left column from
//                               U is C (only walls up to the top: not fillable)
//   neighborCount = walls + tiles of colour C among {B, L}.
//
// A cell the check would have to read but cannot (an empty slot, or a lower or left neighbour off
// the grid) makes that tile not fillable; the pass writes one warning with how many it met.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/io/texture.hpp"
#include "game/board/map_generation.hpp"
#include "game/board/palette.hpp"
#include "game/board/tile.hpp"

namespace hopfill {

class ScanlineFill : public engine::Component {
 public:
  // Its start step hands its grid to the board builder, so it must follow the builder's build
  // (-100), and come before the recorded characters, which read the board in theirs.
  static constexpr int kExecutionOrder = -90;

  std::shared_ptr<engine::Texture> tileSetSprite;     // the board image to analyse
  std::shared_ptr<engine::Texture> generatedTexture;  // the image, then the analysed colours
  MapGeneration::ColorID colorIDToCheckEnum = MapGeneration::ColorID::white;
  std::vector<std::shared_ptr<Tile>> coloredTiles;     // left out of the bookkeeping; = empty
  std::vector<std::shared_ptr<Tile>> newAddedColoredTiles;
  std::shared_ptr<TileGrid> tiles;                     // the analyser's grid, made at start
  Palette colors;                                      // paints generatedTexture, by ColorID
  bool fill = false;                                   // one pass, cleared by the pass
  std::vector<engine::Ref<engine::SceneObject>> newAddedObjects;

  void OnStart() override;
  /// Runs a pass when `fill` is ticked.
  void OnAuthoringChange() override;

  [[nodiscard]] std::int32_t ColorIDToCheck() const { return colorIDToCheck; }
  [[nodiscard]] std::int32_t NeighborCount() const { return neighborCount; }
  [[nodiscard]] std::int32_t Width() const { return width; }
  [[nodiscard]] std::int32_t Height() const { return height; }
  /// How many markers the passes have created so far (they stay in the scene).
  [[nodiscard]] int MarkerCount() const { return markerCount_; }

  /// One pass, as ticking `fill` runs it (`fill` need not be ticked). Before the start step has
  /// built the grid it only writes a warning.
  void Pass();

 private:
  void CreateTiles();
  /// Returns whether `tileToCheck` is fillable and sets neighborCount; a cell it cannot read
  /// counts in `unreadable_`.
  bool CheckIfTileFillable(const Tile* tileToCheck);
  void Repaint();

  std::int32_t colorIDToCheck = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t neighborCount = 0;
  int unreadable_ = 0;
  int markerCount_ = 0;
};

}  // namespace hopfill
