// The claim of a stage, the claim and death flood fills, and death.
//
// A fill visit checks one cell and then starts a fill for each neighbour (+x, -x, +y, -y), each
// one's own neighbours before the next; a visit that makes its tile hop waits 0.02 s before its
// neighbours, as a new wave. Written as one routine per visit, a burst over tiles that need no hop
// nests a start per tile. Here a burst is one explicit depth-first walk that visits cells in that
// very order, and only a visit that waits becomes a routine of its own (a wave) that resumes the
// walk from its cell after the wait. Waves begin waiting in the order the nested starts would,
// stopping the character's routines stops exactly the waiting visits, and the visited list sees
// the same additions in the same order.
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "game/board/tile_manager.hpp"
#include "game/board/tile_object.hpp"
#include "game/movers/recorded_player.hpp"

namespace hopfill {

namespace {
constexpr int kDx[4] = {1, -1, 0, 0};
constexpr int kDy[4] = {0, 0, 1, -1};
constexpr int kBack[4] = {1, 0, 3, 2};  // the step that undoes each step
constexpr int kAhead = 16;
}  // namespace

template <bool kSkipBack, typename VisitFn, typename WaveFn, typename PrefetchFn>
void RecordedPlayer::Spread(std::int32_t x, std::int32_t y, VisitFn visit, WaveFn wave,
                            PrefetchFn prefetch) {
  const std::size_t base = fillStack_.size();
  fillStack_.push_back({x, y, 0, FillFrame::kNoBack});
  while (fillStack_.size() > base) {
    FillFrame& f = fillStack_.back();
    if (f.next == 4) {
      fillStack_.pop_back();
      continue;
    }
    const int k = f.next++;
    if (kSkipBack && k == f.back) continue;
    const std::int32_t nx = f.x + kDx[k];
    const std::int32_t ny = f.y + kDy[k];
    switch (visit(nx, ny)) {
      case Visit::Stop:
        break;
      case Visit::Pass: {
        // The first cell may have been entered by an earlier walk, before the list was emptied.
        const bool fromFirst = fillStack_.size() == base + 1;
        fillStack_.push_back(
            {nx, ny, 0, fromFirst ? FillFrame::kNoBack : static_cast<std::uint8_t>(kBack[k])});
        // A burst mostly keeps going the way it went: start loading the tiles a few cells ahead,
        // so their memory arrives while this stretch is being walked.
        prefetch(nx + kAhead * kDx[k], ny + kAhead * kDy[k]);
        break;
      }
      case Visit::Hop:
        // Runs at once to its wait and no further, so this nests on the native stack only once.
        StartRoutine(wave(nx, ny));
        break;
    }
  }
}

// ---- the claim --------------------------------------------------------------------------------

void RecordedPlayer::SetClosedArea() {
  TileManager* registry = TileManager::Instance.Get();
  if (!registry || !registry->tiles) return;
  const std::size_t stage = static_cast<std::size_t>(currentStage);
  const engine::Texture* mask =
      stage < recordedClosedAreas.size() ? recordedClosedAreas[stage].get() : nullptr;
  const auto markColour = PaletteEntry(registry->colors, static_cast<std::int32_t>(color));
  if (mask && markColour) {
    TileGrid& grid = *registry->tiles;
    const int w = std::min({width, grid.Width(), mask->Width()});
    const int h = std::min({height, grid.Height(), mask->Height()});
    for (int x = 0; x < w; ++x) {
      for (int y = 0; y < h; ++y) {
        if (!engine::ColorsMatch(mask->GetPixel(x, y), *markColour)) continue;
        if (Tile* t = grid.At(x, y)) t->ID = static_cast<std::int32_t>(color);
      }
    }
  }
  StartRoutine(FloodFill(xPosition, zPosition, static_cast<std::int32_t>(color)));
}

bool RecordedPlayer::ResolveBoard(FillBoard& b) {
  TileManager* registry = TileManager::Instance.Get();
  const MapGeneration* builder = MapGeneration::Instance.Get();
  if (!registry || !registry->tiles || !builder) return false;
  b.grid = registry->tiles.get();
  b.objects = registry->instantiatedTiles.get();
  b.colors = &builder->colors;
  return true;
}

// Inline into the walk: a burst makes four visits per tile, and a call each would cost more than
// the visit's own reads. What is rare (a tile to recolour) stays out of line in ClaimHop.
[[gnu::always_inline]] inline RecordedPlayer::Visit RecordedPlayer::VisitClaim(
    const FillBoard& b, std::int32_t x, std::int32_t y, std::int32_t c) {
  // The visited list first: it needs only the grid's own arrays, so the many visits that find a
  // tile already entered never touch the tile.
  const std::uint32_t serial = b.grid->SerialAt(x, y);  // 0 off the grid and for a hole
  if (serial == 0 || checkedTiles.Contains(x, y, serial)) return Visit::Stop;
  Tile* t = b.grid->At(x, y);
  if (t->ID != c) return Visit::Stop;
  checkedTiles.Add(*t);
  // The grid's copy of latestID, not the tile object's own: the objects lie far apart in memory,
  // and a burst that finds every tile showing the colour reads nothing else of them.
  if (!b.objects || b.objects->LatestIDIs(x, y, c)) return Visit::Pass;
  return ClaimHop(b, x, y, c);
}

RecordedPlayer::Visit RecordedPlayer::ClaimHop(const FillBoard& b, std::int32_t x, std::int32_t y,
                                               std::int32_t c) {
  std::int32_t latest = 0;
  if (!b.objects->LatestIDAt(x, y, latest) || latest == c) return Visit::Pass;
  const auto shown = PaletteEntry(*b.colors, c);
  if (!shown) return Visit::Pass;
  b.objects->View(x, y)->JumpColor(*shown);
  return Visit::Hop;
}

void RecordedPlayer::SpreadClaim(std::int32_t x, std::int32_t y, std::int32_t c) {
  FillBoard b;
  if (!ResolveBoard(b)) return;
  // A claim visit to the cell a cell was entered from always stops when this walk entered that
  // one: it went on the list then, and nothing in one walk empties the list or changes a cell's
  // tile (a visit only recolours and starts waves, which wait before they look at anything). So
  // the walk leaves those visits out, a quarter of a burst's, and changes nothing it does. The
  // first cell is the exception: a wave's was entered a wave ago, and the list may have been
  // emptied since, so its neighbours do look back at it.
  Spread<true>(
      x, y, [this, &b, c](std::int32_t nx, std::int32_t ny) { return VisitClaim(b, nx, ny, c); },
      [this, c](std::int32_t nx, std::int32_t ny) { return ClaimWave(nx, ny, c); },
      [&b](std::int32_t px, std::int32_t py) { b.Prefetch(px, py); });
}

engine::Routine RecordedPlayer::FloodFill(std::int32_t x, std::int32_t y, std::int32_t colorID) {
  FillBoard b;
  if (!ResolveBoard(b)) co_return;
  const Visit v = VisitClaim(b, x, y, colorID);
  if (v == Visit::Stop) co_return;
  if (v == Visit::Hop) co_await engine::WaitForSeconds{kWave};
  SpreadClaim(x, y, colorID);
}

engine::Routine RecordedPlayer::ClaimWave(std::int32_t x, std::int32_t y, std::int32_t c) {
  co_await engine::WaitForSeconds{kWave};
  SpreadClaim(x, y, c);
}

// ---- death ------------------------------------------------------------------------------------

void RecordedPlayer::Die() {
  checkedTiles.Clear();
  StopAllRoutines();
  StartRoutine(DieWait());
}

engine::Routine RecordedPlayer::DieWait() {
  co_await engine::WaitForSeconds{dieWait};
  // Truncated toward zero, as the death fill's own test of the death cell is not.
  const auto dx = static_cast<std::int32_t>(std::trunc(deathPosition.x));
  const auto dy = static_cast<std::int32_t>(std::trunc(deathPosition.y));
  co_await engine::Start(FloodFillDeath(dx, dy, static_cast<std::int32_t>(ColorID::white)));
}

RecordedPlayer::Visit RecordedPlayer::VisitDeath(const FillBoard& b, std::int32_t x,
                                                 std::int32_t y, std::int32_t c) {
  Tile* t = b.grid->At(x, y);
  if (!t) return Visit::Stop;  // off the grid, or a hole
  TileObject* view = b.objects ? b.objects->View(x, y) : nullptr;
  if (deathPosition.x == static_cast<float>(x) && deathPosition.y == static_cast<float>(y)) {
    checkedTiles.Add(*t);
    const auto shown = PaletteEntry(*b.colors, static_cast<std::int32_t>(deathColor));
    if (view && shown) view->SetColor(*shown);
    return Visit::Pass;
  }
  if (t->ID != static_cast<std::int32_t>(color) || checkedTiles.Contains(*t)) return Visit::Stop;
  t->ID = c;
  checkedTiles.Add(*t);
  const auto shown = PaletteEntry(*b.colors, c);
  if (view && shown) view->JumpColor(*shown);
  return Visit::Hop;
}

void RecordedPlayer::SpreadDeath(std::int32_t x, std::int32_t y, std::int32_t c) {
  FillBoard b;
  if (!ResolveBoard(b)) return;
  // Every visit made: the death cell is entered again from each side.
  Spread<false>(
      x, y, [this, &b, c](std::int32_t nx, std::int32_t ny) { return VisitDeath(b, nx, ny, c); },
      [this, c](std::int32_t nx, std::int32_t ny) { return DeathWave(nx, ny, c); },
      [&b](std::int32_t px, std::int32_t py) { b.Prefetch(px, py); });
}

engine::Routine RecordedPlayer::FloodFillDeath(std::int32_t x, std::int32_t y,
                                               std::int32_t colorID) {
  FillBoard b;
  if (!ResolveBoard(b)) co_return;
  const Visit v = VisitDeath(b, x, y, colorID);
  if (v == Visit::Stop) co_return;
  if (v == Visit::Hop) co_await engine::WaitForSeconds{kWave};
  SpreadDeath(x, y, colorID);
}

engine::Routine RecordedPlayer::DeathWave(std::int32_t x, std::int32_t y, std::int32_t c) {
  co_await engine::WaitForSeconds{kWave};
  SpreadDeath(x, y, c);
}

}  // namespace hopfill
