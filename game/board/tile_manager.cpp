/*
 * Recolours single tiles and carries the board's kinds to and from images. The grids are shared
 * with the builder, so a kind rewritten here is seen by every holder. Recolouring takes its colour
 * from the builder's palette, while the board image uses the registry's own.
 */
#include "game/board/tile_manager.hpp"

#include "engine/core/log.hpp"
#include "game/board/map_generation.hpp"
#include "game/board/tile_object.hpp"

namespace hopfill {

engine::Ref<TileManager> TileManager::Instance;

void TileManager::OnCreate() { Instance = this; }

void TileManager::SetTileColor(std::int32_t x, std::int32_t y, std::int32_t ID) {
  if (!tiles || !instantiatedTiles || !tiles->At(x, y)) return;  // off the board or a hole
  TileObject* view = instantiatedTiles->View(x, y);
  MapGeneration* builder = MapGeneration::Instance.Get();
  if (!view || !builder) return;
  // TileObject::SetColor looks latestID up in the builder's palette, so the colour must come from
  // there too; one missing from it would be recorded as 0.
  if (auto c = PaletteEntry(builder->colors, ID)) view->SetColor(*c);
}

void TileManager::RegenerateTileIDS() {
  if (!tiles) return;
  if (!fakeFillSprite) {
    engine::Log::Warning("{}: RegenerateTileIDS has no fill preview image; kinds stay as they are",
                         Object().Name());
    return;
  }
  const engine::Texture& image = *fakeFillSprite;
  for (int x = 0; x < tiles->Width(); ++x) {
    for (int y = 0; y < tiles->Height(); ++y) {
      Tile* t = tiles->At(x, y);
      // Pixels and cells pair one to one, without scaling: a 10-wide image on a 12-wide board
      // leaves columns 10 and 11 alone.
      if (!t || x >= image.Width() || y >= image.Height()) continue;
      if (auto kind = KindOfMapColor(image.GetPixel(x, y))) t->ID = *kind;
    }
  }
}

engine::Texture TileManager::BoardImage() const {
  if (!tiles) return {};
  engine::Texture image(tiles->Width(), tiles->Height());
  for (int x = 0; x < tiles->Width(); ++x) {
    for (int y = 0; y < tiles->Height(); ++y) {
      const Tile* t = tiles->At(x, y);
      if (!t) continue;  // a hole stays transparent
      if (auto c = PaletteEntry(colors, t->ID)) image.SetPixel(x, y, *c);
    }
  }
  image.Apply();
  return image;
}

}  // namespace hopfill
