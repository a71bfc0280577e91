#include "game/tools/fake_fill.hpp"

#include "engine/core/log.hpp"
#include "engine/input/input_state.hpp"
#include "game/board/map_generation.hpp"
#include "game/board/tile_object.hpp"

namespace hopfill {

void FakeFill::OnStart() { tileManager = TileManager::Instance; }

void FakeFill::OnUpdate() {
  if (engine::Input::GetKeyDown(engine::Key::L)) {
    if (TileManager* registry = tileManager.Get()) {
      registry->GeneratePNG(*this);
    } else {
      engine::Log::Warning("{}: no tile registry: the board cannot be exported",
                           Object().Transform().Path());
    }
  }
  if (doFill) {
    doFill = false;
    StartPreview();
  }
}

void FakeFill::StartPreview() {
  TileManager* registry = tileManager.Get();
  if (!registry) {
    engine::Log::Warning("{}: no tile registry: the fill preview has no board",
                         Object().Transform().Path());
    return;
  }
  registry->RegenerateTileIDS();
  for (std::size_t i = 0; i < fillIDs.size(); ++i) {
    if (i >= fillPoses.size()) {
      engine::Log::Error("{}: fill {} has a colour but no position in fillPoses; it is skipped",
                         Object().Transform().Path(), i);
      continue;
    }
    // Truncation toward zero, so (-0.5, 0) starts on tile (0, 0).
    const auto x = static_cast<std::int32_t>(fillPoses[i].x);
    const auto y = static_cast<std::int32_t>(fillPoses[i].y);
    StartRoutine(FloodFill(x, y, fillIDs[i]));
  }
}

engine::Routine FakeFill::FloodFill(std::int32_t x, std::int32_t y, std::int32_t c) {
  TileManager* registry = tileManager.Get();
  if (!registry || !registry->tiles) co_return;
  const TileGrid& grid = *registry->tiles;
  if (!grid.Contains(x, y)) co_return;
  Tile* T = grid.At(x, y);
  if (!T) co_return;  // a hole: nothing to log a kind of, nothing to fill
  engine::Log::Info("x: {} y: {} -{}", x, y, T->ID);
  if (T->ID != c || checkedTiles.Contains(*T)) co_return;
  checkedTiles.Add(*T);

  TileObject* view = registry->instantiatedTiles ? registry->instantiatedTiles->View(x, y) : nullptr;
  const MapGeneration* builder = MapGeneration::Instance.Get();
  if (view && view->LatestID() != c) {
    if (const auto shown = builder ? PaletteEntry(builder->colors, c) : std::nullopt) {
      view->SetColor(*shown);
      co_await engine::WaitForSeconds{kRingSeconds};
    }
  }
  // Each neighbour runs to its own first wait before the next starts, as nested calls would; the
  // scheduler runs them, so a large region does not deepen the native stack.
  co_await engine::Start(FloodFill(x + 1, y, c));
  co_await engine::Start(FloodFill(x - 1, y, c));
  co_await engine::Start(FloodFill(x, y + 1, c));
  co_await engine::Start(FloodFill(x, y - 1, c));
}

}  // namespace hopfill
