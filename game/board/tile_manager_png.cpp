// The board's PNG export for the fill preview: kept apart from the registry's core, since only the
// level-design tools reach it.
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/io/paths.hpp"
#include "engine/io/png.hpp"
#include "engine/routine/routine.hpp"
#include "game/board/palette.hpp"
#include "game/board/tile_manager.hpp"
#include "game/tools/fake_fill.hpp"

namespace hopfill {

namespace {

constexpr const char* kExportFile = "/04_Prefabs/_LevelDesign/FakeFill/FakeFill.png";

// The picture is upright: grid row 0 is the image's bottom row, as in the map image. It takes
// mapSprite's size (the grid's when there is none); cells outside the picture are left out.
// `unwritten` counts, by kind, the tiles the registry's palette has no colour for (left
// transparent).
engine::Texture ExportImage(const TileManager& registry, std::map<std::int32_t, int>& unwritten) {
  const TileGrid& grid = *registry.tiles;
  const int w = registry.mapSprite ? registry.mapSprite->Width() : grid.Width();
  const int h = registry.mapSprite ? registry.mapSprite->Height() : grid.Height();
  engine::Texture image(w, h);
  for (int x = 0; x < grid.Width(); ++x) {
    for (int y = 0; y < grid.Height(); ++y) {
      const Tile* t = grid.At(x, y);
      if (!t) continue;  // a hole stays transparent
      if (auto c = PaletteEntry(registry.colors, t->ID)) {
        image.SetPixel(x, y, *c);
      } else if (x < w && y < h) {
        ++unwritten[t->ID];
      }
    }
  }
  image.Apply();
  return image;
}

// "kind 3 (blue) and kind 5 (yellow)"
std::string KindList(const std::map<std::int32_t, int>& kinds) {
  std::string out;
  std::size_t i = 0;
  for (const auto& [kind, count] : kinds) {
    out += (i == 0 ? "" : i + 1 == kinds.size() ? " and " : ", ") + ("kind " + KindText(kind));
    ++i;
  }
  return out;
}

bool WriteExport(const TileManager& registry, const std::string& path) {
  if (!registry.tiles) {
    engine::Log::Error("{}: the registry has no board yet; nothing is exported",
                       registry.Object().Transform().Path());
    return false;
  }
  std::map<std::int32_t, int> unwritten;
  try {
    const engine::Texture image = ExportImage(registry, unwritten);
    // The export is one of the data folder's files: a linked file or folder on its way must not
    // take it (or the folders made for it) anywhere else.
    if (std::string outside; !engine::StaysInside(engine::Paths::DataDir(), path, outside)) {
      throw engine::ImageError(path, outside);
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ec) throw engine::ImageError(path, "the folder cannot be made: " + ec.message());
    engine::SavePng(image, path);
  } catch (const engine::ImageError& e) {
    engine::Log::Error("The board could not be exported to {}: {}", path, e.Reason());
    return false;
  }
  if (!unwritten.empty()) {
    int tiles = 0;
    for (const auto& [kind, count] : unwritten) tiles += count;
    engine::Log::Warning("The board was written to {} only in part: the TileManager's palette has "
                         "{} colour{}, none for {}; {} tile{} {} left transparent (0, 0, 0, 0)",
                         path, registry.colors.size(), registry.colors.size() == 1 ? "" : "s",
                         KindList(unwritten), tiles, tiles == 1 ? "" : "s",
                         tiles == 1 ? "is" : "are");
    return true;
  }
  engine::Log::Info("The board was exported to {}", path);
  return true;
}

engine::Routine GeneratePNGRoutine(TileManager& registry, engine::Ref<FakeFill> fakeFill) {
  co_await engine::WaitForEndOfFrame{};
  (void)WriteExport(registry, engine::Paths::DataDir() + kExportFile);
  // The preview runs whether or not the file could be written: what it shows is the board.
  if (FakeFill* preview = fakeFill.Get()) preview->doFill = true;
  engine::Log::Error(
      "HEMEN HEMEN HEMEN HEMEN BOYAMAN LAZIM CABUK OL COK ACIL BOYAMAN LAZIM AAAAAAAAAAAAAAAA");
}

}  // namespace

void TileManager::GeneratePNG(FakeFill& fakeFill) {
  StartRoutine(GeneratePNGRoutine(*this, engine::Ref<FakeFill>(&fakeFill)));
}

}  // namespace hopfill
