#pragma once
// A tile's visual: its colour, its floor or wall model, and the hop with which it changes colour.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/core/renderer.hpp"
#include "game/board/tile.hpp"

namespace hopfill {

class TileObjectGrid;

class TileObject : public engine::Component {
 public:
  TileObject() = default;
  ~TileObject() override;
  void OnDestroy() override;

  /// [0] the floor model, the one that hops; [1] the wall model, inactive until SetModel.
  std::vector<engine::Ref<engine::SceneObject>> models;
  /// The renderer whose own material shows the tile's colour.
  engine::Ref<engine::Renderer> rend;
  /// Index in the board builder's palette of the colour last given by SetColor or JumpColor
  /// (the first exactly equal entry); 0 when that colour is not in the palette.
  [[nodiscard]] std::int32_t LatestID() const { return latestID; }
  /// Sets latestID as a data file or a live edit does, without showing anything.
  void SetLatestID(std::int32_t id);

  /// Shows `color` at once and sets latestID.
  void SetColor(const engine::Color& color);
  /// Shows the wall model instead of the floor model.
  void SetModel();
  /// Sets latestID at once and starts the hop of models[0] into `color`: over 0.2 s it rises 0.3
  /// and swells to scale 1, then falls 0.3 and settles at 0.8 over 0.2 s more, while it turns half
  /// over and snaps upright at 0.4 s and the colour blends into `color` over 0.4 s. Heights and
  /// scales are relative to where each tween starts, so a hop started mid-hop stacks.
  void JumpColor(const engine::Color& color);

  /// The colour `rend` shows now (the template's when it has none); for tests and tools.
  [[nodiscard]] engine::Color ShownColor() const;


 private:
  friend class TileObjectGrid;
  void StartHop(const engine::Color& color);

  // Every grid cell that holds this tile keeps a copy of it beside the grid (a fill reads a
  // million of them in a burst, and this object lies far from its neighbours' in memory), so the
  // field is only ever written here, and the copies with it.
  std::int32_t latestID = 0;

  // The grid cells that hold this tile's plain pointer and its copy of latestID, cleared when it
  // goes; a grid going first forgets its cells here, so a grid named here is always alive. Nearly
  // every tile sits in one grid cell only, kept in these fields (a board has hundreds of thousands
  // of tiles); a tile in several grids has the others in a table beside, flagged by inMoreGrids_.
  void RememberCell(TileObjectGrid* grid, std::size_t index);
  void ForgetCell(const TileObjectGrid* grid, std::size_t index);
  void LeaveGrids();
  std::uint32_t cellIndex_ : 31 = 0;  // a grid has at most 2^22 cells
  std::uint32_t inMoreGrids_ : 1 = 0;
  TileObjectGrid* cellGrid_ = nullptr;

 public:
  static constexpr float kRise = 0.3f;
  static constexpr float kHalfHop = 0.2f;
  static constexpr float kHop = 0.4f;
  static constexpr float kSettleScale = 0.8f;
};

}  // namespace hopfill
