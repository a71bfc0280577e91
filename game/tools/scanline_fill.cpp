/*
 * Turns a board image into a grid of tiles and then spreads one colour through it, pass by pass.
 * The start step copies the image into generatedTexture, decodes that copy into `tiles` and offers
 * the grid to the board builder. A pass asks the tile check about one cell after another and
 * recolours at once, so its answers depend on the scan order and on what the same pass has already
 * changed. Repaint then carries the tile kinds back into the texture. Start must have run before a
 * pass, since it makes the grid and fixes the checked colour.
 */
#include "game/tools/scanline_fill.hpp"

#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/renderer.hpp"
#include "engine/core/scene_object.hpp"

namespace hopfill {

namespace {
// Both values lie outside the 0 to 2 that counting two neighbours can give, so neighborCount shows
// when the check ended before it looked at them.
constexpr std::int32_t kWallCount = 909;
constexpr std::int32_t kAlreadyColoured = 404;
}  // namespace

void ScanlineFill::OnStart() {
  if (!tileSetSprite) {
    engine::Log::Warning("{}: ScanlineFill has no tileSetSprite; nothing to analyse",
                         Object().Transform().Path());
    return;
  }
  width = tileSetSprite->Width();
  height = tileSetSprite->Height();
  tiles = std::make_shared<TileGrid>(width, height);
  // Read from the enum here and not again during a pass, so changing colorIDToCheckEnum afterwards
  // has no effect until the start step runs again.
  colorIDToCheck = static_cast<std::int32_t>(colorIDToCheckEnum);

  // The analysed picture must have the image's size; one of another size (or none) is replaced
  // rather than half-written.
  // Nor may it be the image itself (a scene naming one file for both shares one texture), or the
  // passes would paint over what the next start decodes.
  if (!generatedTexture || generatedTexture == tileSetSprite || generatedTexture->Width() != width ||
      generatedTexture->Height() != height) {
    if (generatedTexture) {
      engine::Log::Warning("{}: generatedTexture is {} x {} but the image is {} x {}; a new "
                           "texture of the image's size takes its place",
                           Object().Transform().Path(), generatedTexture->Width(),
                           generatedTexture->Height(), width, height);
    }
    generatedTexture = std::make_shared<engine::Texture>(width, height);
  }
  generatedTexture->filterMode = engine::FilterMode::Point;
  generatedTexture->wrapMode = engine::WrapMode::Clamp;
  // The copy must come before CreateTiles, which decodes generatedTexture rather than the image.
  generatedTexture->SetPixels(tileSetSprite->Pixels());
  generatedTexture->Apply();
  CreateTiles();
}

void ScanlineFill::CreateTiles() {
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      // A colour without a kind leaves its slot empty, and a pass later meets it as a null tile.
      if (const auto id = KindOfMapColor(generatedTexture->GetPixel(x, y))) {
        tiles->Set(x, y, std::make_shared<Tile>(x, y, *id));
      }
    }
  }
  MapGeneration* builder = MapGeneration::Instance.Get();
  if (!builder) {
    engine::Log::Warning("{}: no board builder in the scene: the analysed grid is not shown",
                         Object().Transform().Path());
    return;
  }
  // Refused with an error line when the image is smaller than the board; a larger one becomes the
  // board's grid whole.
  builder->GenerateMapCall(tiles);
}

void ScanlineFill::OnAuthoringChange() {
  if (fill) Pass();
}

bool ScanlineFill::CheckIfTileFillable(const Tile* T) {
  if (!T) {
    ++unreadable_;
    return false;
  }
  const std::int32_t C = colorIDToCheck;
  if (T->ID == kWallKind) {
    neighborCount = kWallCount;
    return false;
  }
  if (T->ID == C) {
    neighborCount = kAlreadyColoured;
    return true;
  }
  const std::int32_t X = T->X, Y = T->Y;
  const Tile* B = tiles->At(X, Y - 1);
  const Tile* L = tiles->At(X - 1, Y);
  // Returns before neighborCount is written, so the count keeps its previous value.
  if (!B || !L) {
    ++unreadable_;
    return false;
  }
  const bool upLeftExists = Y + 1 < height;
  if (X == 5 && Y == 15) engine::Log::Info("stop here");

  int walls = 0, coloured = 0;
  for (const Tile* n : {B, L}) {
    if (n->ID == kWallKind) {
      ++walls;
    } else if (n->ID == C) {
      ++coloured;
    }
  }
  neighborCount = walls + coloured;

  const auto upLeftClosed = [&]() -> std::optional<bool> {
    const Tile* U = tiles->At(X - 1, Y + 1);
    if (!U) return std::nullopt;
    return U->ID == C || U->ID == kWallKind;
  };
  const auto unreadable = [&]() {
    ++unreadable_;
    return false;
  };
  switch (walls) {
    case 0:
    case 1: {
      // A neighbour that is not a wall must have the checked colour. With a wall below and C to
      // the left, coloured is 1 and 2 - 1 = 1, so up-left decides; with C below and another kind
      // to the left, coloured is 1 but 2 is needed, so the tile is refused.
      if (coloured != 2 - walls || !upLeftExists) return false;
      const auto closed = upLeftClosed();
      return closed ? *closed : unreadable();
    }
    default: {
      if (!upLeftExists) return false;
      // With Y = 3 and height = 8 this can read rows 4 to 7 of the left column; walls at 4 and 5
      // are skipped and a tile of another kind at 6 settles the answer.
      for (int y = Y + 1; y < height; ++y) {
        const Tile* up = tiles->At(X - 1, y);
        if (!up) return unreadable();
        if (up->ID != kWallKind) return up->ID == C;
      }
      return false;
    }
  }
}

void ScanlineFill::Pass() {
  if (!tiles) {
    engine::Log::Warning("{}: a fill pass was asked for before the analyser's start step built "
                         "its grid; nothing is done",
                         Object().Transform().Path());
    return;
  }
  unreadable_ = 0;
  engine::Engine& e = Object().OwnerEngine();
  const std::int32_t C = colorIDToCheck;
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      Tile* T = tiles->At(x, y);
      if (!CheckIfTileFillable(T)) continue;
      // The name records the kind the tile had before, so it must be built ahead of the assignment
      // to T->ID below.
      engine::SceneObject& cube =
          e.CreateObject(fmt::format("{}Tile {} {}  {}", T->ID, x, y, neighborCount));
      cube.Transform().SetPosition(
          engine::Vec3(static_cast<float>(x), 3.0f, static_cast<float>(y)));
      cube.Transform().SetLocalScale(engine::Vec3(1.0f));
      auto& rend = cube.AddComponent<engine::Renderer>();
      rend.SetMesh("cube");
      rend.GetMaterial().color = engine::Color::Red();
      ++markerCount_;
      T->ID = C;  // seen as coloured by the tiles later in the scan
      const std::shared_ptr<Tile>& shared = tiles->SharedAt(x, y);
      const bool known = std::any_of(coloredTiles.begin(), coloredTiles.end(),
                                     [&](const std::shared_ptr<Tile>& t) { return t == shared; });
      if (!known) {
        newAddedColoredTiles.push_back(shared);
        newAddedObjects.emplace_back(&cube);
      }
    }
  }
  if (unreadable_ > 0) {
    engine::Log::Warning("{}: the fill pass met {} tile{} it could not check (an empty cell, or a "
                         "tile of the first column or row that is neither a wall nor the checked "
                         "colour); they were left unfilled",
                         Object().Transform().Path(), unreadable_, unreadable_ == 1 ? "" : "s");
  }
  Repaint();
  newAddedColoredTiles.clear();
  newAddedObjects.clear();
  // Left set, it would start another pass at the next authoring change.
  fill = false;
}

void ScanlineFill::Repaint() {
  // Holds the first kind in scan order without a palette entry, so one error covers the whole
  // repaint: if 7 and then 9 are missing, 7 is reported.
  int missing = -1;
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      const Tile* T = tiles->At(x, y);
      if (!T) continue;
      if (auto c = PaletteEntry(colors, T->ID)) {
        generatedTexture->SetPixel(T->X, T->Y, *c);
      } else if (missing < 0) {
        missing = T->ID;
      }
    }
  }
  generatedTexture->Apply();
  if (missing >= 0) {
    engine::Log::Error("{}: the analyser's palette has {} colours, too few for tile kind {}; such "
                       "pixels keep their colour",
                       Object().Transform().Path(), colors.size(), missing);
  }
}

}  // namespace hopfill
