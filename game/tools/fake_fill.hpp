#pragma once
// The fill preview, a level-design aid on the running board.
//
// Ticking `doFill` (in the scene file or the inspector), or an export with the L key, makes the
// next frame re-read the board's tile kinds from the registry's fill-preview image
// (TileManager::RegenerateTileIDS) and start one flood per entry of `fillIDs`, from the tile
// `fillPoses`[i] (truncated toward zero) with the colour `fillIDs`[i]. A flood covers the
// 4-connected tiles of its colour around its start; each tile whose visual does not show the
// colour yet is recoloured at once (builder's palette) and holds the spreading back 0.1 s, so the
// colour grows outward in rings. Every position a flood reaches on the board is logged
// ("x: 3 y: 4 -0"). The visited list is never emptied: a tile one preview reached is never
// recoloured by a later one.
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/routine/routine.hpp"
#include "game/board/tile_manager.hpp"
#include "game/movers/visited_tiles.hpp"

namespace hopfill {

class FakeFill : public engine::Component {
 public:
  static constexpr float kRingSeconds = 0.1f;

  bool doFill = false;  // one preview, cleared when it starts

  void OnStart() override;
  void OnUpdate() override;

  /// The flood from tile (x, y) with colour `colorID`; run it on this preview.
  engine::Routine FloodFill(std::int32_t x, std::int32_t y, std::int32_t colorID);

  [[nodiscard]] const std::vector<std::int32_t>& FillIDs() const { return fillIDs; }
  void SetFillIDs(std::vector<std::int32_t> ids) { fillIDs = std::move(ids); }
  [[nodiscard]] const std::vector<engine::Vec2>& FillPoses() const { return fillPoses; }
  void SetFillPoses(std::vector<engine::Vec2> poses) { fillPoses = std::move(poses); }
  /// Every tile a preview flood has visited, over the preview's whole life.
  [[nodiscard]] const VisitedTiles& CheckedTiles() const { return checkedTiles; }
  [[nodiscard]] TileManager* Registry() const { return tileManager.Get(); }

 private:
  void StartPreview();

  std::vector<std::int32_t> fillIDs;   // the colour of each fill
  std::vector<engine::Vec2> fillPoses;  // the start tile of each fill: x column, y row
  VisitedTiles checkedTiles;
  engine::Ref<TileManager> tileManager;
};

}  // namespace hopfill
