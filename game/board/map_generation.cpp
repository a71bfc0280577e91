/*
 * Builds the board in two stages and hands it on. OnStart makes one object per cell, then
 * CreateTiles turns map pixels into tiles, and GenerateMap pairs the two grids: it hides holes,
 * colours tiles, raises walls and places the player once. GenerateMapCall enters at the last stage
 * with a grid from elsewhere, after checking that it covers the existing objects. Both grids are
 * shared pointers, so the tile registry works on the very same tiles and not on copies.
 */
#include "game/board/map_generation.hpp"

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "game/board/tile_manager.hpp"
#include "game/board/tile_object.hpp"
#include "game/movers/player_controller.hpp"

namespace hopfill {

engine::Ref<MapGeneration> MapGeneration::Instance;

// Set at creation, so the board can be found through Instance before its OnStart has built
// anything; the grids are still null then.
void MapGeneration::OnCreate() { Instance = this; }

void MapGeneration::OnStart() {
  engine::Engine& e = Object().OwnerEngine();
  engine::SceneObject& parent = e.CreateObject("TileObjects");
  parentObj = parent;
  // A negative side counts as 0, which gives empty grids and loops that do nothing.
  const int w = std::max(width, 0);
  const int h = std::max(height, 0);
  instantiatedTiles = std::make_shared<TileObjectGrid>(w, h);
  // Without a template the object grid still exists but holds nulls. The tiles are made all the
  // same, so the board can be played on paper: kinds and walls are in the grid, with nothing to
  // show them.
  if (!tileObjectTemplate || !tileObjectTemplate->build) {
    engine::Log::Error("{}: MapGeneration has no tile template: the board has no tile objects",
                       Object().Name());
  } else {
    for (int x = 0; x < w; ++x) {
      for (int y = 0; y < h; ++y) {
        // The grid's y becomes the world's z: cell (3, 5) stands at (3, 0, 5).
        engine::SceneObject& o = e.Instantiate(
            *tileObjectTemplate, engine::Vec3(static_cast<float>(x), 0.0f, static_cast<float>(y)),
            engine::QuatIdentity(), &parent.Transform());
        instantiatedTiles->Set(x, y, &o);
      }
    }
  }
  // Comes after the tile objects, because CreateTiles ends in GenerateMap, which needs them in
  // place to colour, hide and raise them.
  tiles = std::make_shared<TileGrid>(w, h);
  CreateTiles();
}

void MapGeneration::CreateTiles() {
  const std::string mapName = !mapFile.empty() ? mapFile : Object().Name() + " map";
  if (!mapTexture) {
    engine::Log::Warning("{}: no map image: every cell of the {} x {} board is empty", mapName,
                         width, height);
  } else if (mapTexture->Width() != width || mapTexture->Height() != height) {
    // Either way round: a map wider or taller than the board loses pixels, one narrower or
    // shorter leaves cells empty.
    const bool larger = mapTexture->Width() > width || mapTexture->Height() > height;
    // Both flags can hold at once: a 10 x 4 map on an 8 x 6 board is larger by its width and
    // smaller by its height.
    const bool smaller = mapTexture->Width() < width || mapTexture->Height() < height;
    engine::Log::Warning("{}: the map is {} x {} but the board is {} x {}; {}", mapName,
                         mapTexture->Width(), mapTexture->Height(), width, height,
                         larger && smaller ? "map pixels outside the board are ignored and cells "
                                             "outside the map are empty"
                         : larger          ? "map pixels outside the board are ignored"
                                           : "cells outside the map are empty");
  }
  int unmatched = 0;
  int firstX = -1, firstY = -1;
  for (int x = 0; x < tiles->Width(); ++x) {
    for (int y = 0; y < tiles->Height(); ++y) {
      // Outside the image the texture would wrap; a cell the image does not reach stays empty
      // (the size warning above has said so).
      if (!mapTexture || x >= mapTexture->Width() || y >= mapTexture->Height()) continue;
      // The condition tests whether a kind was found, not its value, so white, kind 0, still makes
      // a tile.
      if (const auto kind = KindOfMapColor(mapTexture->GetPixel(x, y))) {
        tiles->Set(x, y, std::make_shared<Tile>(x, y, *kind));
      } else {
        // Every unmatched pixel is counted but only the first is remembered, so a bad map gives
        // one warning rather than one per pixel.
        if (unmatched++ == 0) {
          firstX = x;
          firstY = y;
        }
      }
    }
  }
  if (unmatched > 0) {
    engine::Log::Warning("{}: {} pixel{} match{} no tile colour and leave{} {}; the first is at "
                         "({}, {})",
                         mapName, unmatched, unmatched == 1 ? "" : "s", unmatched == 1 ? "es" : "",
                         unmatched == 1 ? "s" : "", unmatched == 1 ? "a hole" : "holes", firstX,
                         firstY);
  }
  GenerateMap();
}

void MapGeneration::GenerateMapCall(std::shared_ptr<TileGrid> grid) {
  if (!grid) {
    engine::Log::Error("{}: GenerateMapCall got no grid; the board stays as it was", Object().Name());
    return;
  }
  // A larger grid is taken whole: the cells past the tile objects have nothing to show them, and
  // the sliding player stays on the board. A smaller one would leave tile objects without tiles.
  if (instantiatedTiles &&
      (grid->Width() < instantiatedTiles->Width() || grid->Height() < instantiatedTiles->Height())) {
    engine::Log::Error("{}: GenerateMapCall got a {} x {} grid for a {} x {} board, smaller than "
                       "the board; the board stays as it was",
                       Object().Name(), grid->Width(), grid->Height(), instantiatedTiles->Width(),
                       instantiatedTiles->Height());
    return;
  }
  // Both refusals come before this, so a rejected grid leaves the old one in use.
  tiles = std::move(grid);
  GenerateMap();
}

void MapGeneration::GenerateMap() {
  if (!tiles) return;
  // Reached when a grid arrives before OnStart has run. The new object grid holds nulls, which the
  // pass below skips.
  if (!instantiatedTiles) instantiatedTiles = std::make_shared<TileObjectGrid>(tiles->Width(), tiles->Height());
  int missingColour = -1;
  for (int x = 0; x < tiles->Width(); ++x) {
    for (int y = 0; y < tiles->Height(); ++y) {
      Tile* t = tiles->At(x, y);
      engine::SceneObject* o = instantiatedTiles->At(x, y);
      TileObject* view = instantiatedTiles->View(x, y);
      if (o) {
        // A hole: nothing to colour, walk on or fill. Its object stays, hidden, so a later pass
        // over a grid that has a tile there can show it again.
        o->SetActive(t != nullptr);
        o->SetName(fmt::format("{} {}", x, y));
      }
      if (!t) continue;
      if (view) {
        // The kind is the index into the palette: four colours cover kinds 0 to 3, and a yellow
        // tile, kind 5, finds none. The first such kind is kept for a single error after the
        // loops.
        if (auto c = PaletteEntry(colors, t->ID)) {
          view->SetColor(*c);
        } else if (missingColour < 0) {
          missingColour = t->ID;
        }
      }
      // Columns are walked first, so with red tiles at (1, 7) and (2, 0) the player starts on (1,
      // 7). The flag outlasts the pass, so laying the board out again adds no second player.
      if (!createdPlayer && t->ID == static_cast<std::int32_t>(ColorID::red)) PlacePlayer(x, y);
      if (o && t->ID == static_cast<std::int32_t>(ColorID::black)) {
        // Added to the height the object has now: a wall built at 0 stands at 1 after one pass.
        o->Transform().SetPosition(o->Transform().Position() + engine::Vec3(0.0f, 1.0f, 0.0f));
        if (view) view->SetModel();
      }
    }
  }
  if (missingColour >= 0) {
    engine::Log::Error("{}: the palette has {} colours, too few for tile kind {}; such tiles keep "
                       "the colour they had",
                       Object().Name(), colors.size(), missingColour);
  }
  // Done last and on every pass, so the registry follows when GenerateMapCall has swapped the tile
  // grid.
  if (TileManager* registry = TileManager::Instance.Get()) {
    registry->tiles = tiles;
    registry->instantiatedTiles = instantiatedTiles;
  } else {
    engine::Log::Warning("{}: no tile registry in the scene: characters cannot reach the board",
                         Object().Name());
  }
}

void MapGeneration::PlacePlayer(int x, int y) {
  // Set before the template is checked, so a missing template is reported once and not again for
  // each further red tile.
  createdPlayer = true;
  if (!playerObject || !playerObject->build) {
    engine::Log::Warning("{}: no player template: no sliding player is placed", Object().Name());
    return;
  }
  engine::SceneObject& p = Object().OwnerEngine().Instantiate(
      *playerObject, engine::Vec3(static_cast<float>(x), 1.0f, static_cast<float>(y)));
  if (PlayerController* pc = p.GetComponent<PlayerController>()) {
    pc->xPosition = x;
    pc->yPosition = y;
    pc->tiles = tiles;
  } else {
    engine::Log::Warning("{}: the player template has no PlayerController", Object().Name());
  }
}

}  // namespace hopfill
