/*
 * Describes the board's components to the engine's type registry: which members are read from data
 * under which name, and which are only shown in a dump. Plain members go through Field; the map
 * image and the two board sides have their own readers, because the image's path is kept as well
 * and each side is checked against the other. Grids are built at run time, so they are registered
 * read-only and written by the two dump helpers. Images that describe a board are capped at the
 * same count as the board's tiles.
 */
#include "game/board/board_types.hpp"

#include <fmt/format.h>

#include <cstdint>

#include "game/board/board_camera.hpp"
#include "game/board/map_generation.hpp"
#include "game/board/tile_manager.hpp"
#include "game/board/tile_object.hpp"

namespace hopfill {

// The outer array runs over x and the inner over y, so a tile is found as [x][y]. A 2 x 1 grid
// with a white tile at (0, 0) and a hole at (1, 0) gives [[0], [null]]. No grid at all gives an
// empty array, not null.
engine::Json DumpTileGrid(const TileGrid* grid) {
  engine::Json columns = engine::Json::array();
  if (!grid) return columns;
  for (int x = 0; x < grid->Width(); ++x) {
    engine::Json column = engine::Json::array();
    for (int y = 0; y < grid->Height(); ++y) {
      const Tile* t = grid->At(x, y);
      column.push_back(t ? engine::Json(t->ID) : engine::Json(nullptr));
    }
    columns.push_back(std::move(column));
  }
  return columns;
}

namespace {

/// One side of the board, checked against the other side as it stands (the file's value when it
/// was read first, else the default), so a board too large to build is refused at load, whichever
/// side the file gives last.
void ReadBoardSide(const engine::Json& j, std::int32_t& side, std::int32_t other, bool isWidth,
                   engine::ReadContext& c) {
  // Read into a local, so the member is assigned only in the last step, after both checks have
  // looked at the new value.
  std::int32_t v = 0;
  engine::FieldCodec<std::int32_t>::Read(j, v, c);
  if (v < 1 || v > kMaxBoardSide) {
    c.Fail(fmt::format("{} tiles is not a board side (1 to {})", v, kMaxBoardSide));
  }
  // Multiplied in 64 bits, so the product cannot overflow before it is compared. While the other
  // side is still its default 0 the product is 0 and passes; the side read second meets the real
  // product. 4096 x 1024 is exactly 4194304 and passes, 4096 x 1025 is 4198400 and fails.
  if (static_cast<std::int64_t>(v) * other > kMaxBoardCells) {
    // Whichever side is being read, the message gives the width first.
    c.Fail(fmt::format("a board of {} x {} tiles is more than the {} tiles a board may have",
                       isWidth ? v : other, isWidth ? other : v, kMaxBoardCells));
  }
  side = v;
}

// Gives just the size, as [width, height]. Without a grid the result is null, where DumpTileGrid
// gives an empty array, so a board not yet built differs from one of size [0, 0].
engine::Json DumpObjectGrid(const TileObjectGrid* grid) {
  if (!grid) return nullptr;
  return engine::Json::array({grid->Width(), grid->Height()});
}

}  // namespace

void RegisterBoardTypes(engine::TypeRegistry& r) {
  using ColorID = MapGeneration::ColorID;
  r.RegisterEnum<ColorID>("ColorID", {{"white", ColorID::white},
                                      {"black", ColorID::black},
                                      {"red", ColorID::red},
                                      {"blue", ColorID::blue},
                                      {"green", ColorID::green},
                                      {"yellow", ColorID::yellow}});

  r.RegisterComponent<MapGeneration>("MapGeneration")
      .Custom(
          "mapTexture",
          [](MapGeneration& m, const engine::Json& j, engine::ReadContext& c) {
            engine::FieldCodec<std::shared_ptr<engine::Texture>>::Read(j, m.mapTexture, c);
            // The path is kept beside the texture so that the builder's warnings can name the map.
            // A value that is not a string clears it, and CreateTiles then uses the object's name
            // instead.
            m.mapFile = j.is_string() ? j.get<std::string>() : std::string();
          },
          [](const MapGeneration& m, engine::WriteContext& c) {
            return engine::FieldCodec<std::shared_ptr<engine::Texture>>::Write(m.mapTexture, c);
          })
      .MaxImagePixels(kMaxBoardCells)
      .ReadOnly("parentObj",
                [](const MapGeneration& m, engine::WriteContext& c) {
                  return engine::FieldCodec<engine::Ref<engine::SceneObject>>::Write(m.parentObj, c);
                })
      .ReadOnly("tiles", [](const MapGeneration& m,
                            engine::WriteContext&) { return DumpTileGrid(m.tiles.get()); })
      .Field("tileObjectTemplate", &MapGeneration::tileObjectTemplate)
      .Field("playerObject", &MapGeneration::playerObject)
      .ReadOnly("instantiatedTiles",
                [](const MapGeneration& m, engine::WriteContext&) {
                  return DumpObjectGrid(m.instantiatedTiles.get());
                })
      .Custom("width", [](MapGeneration& m, const engine::Json& j,
                          engine::ReadContext& c) { ReadBoardSide(j, m.width, m.height, true, c); },
              [](const MapGeneration& m, engine::WriteContext&) { return engine::Json(m.width); })
      .Custom("height", [](MapGeneration& m, const engine::Json& j,
                           engine::ReadContext& c) { ReadBoardSide(j, m.height, m.width, false, c); },
              [](const MapGeneration& m, engine::WriteContext&) { return engine::Json(m.height); })
      .Field("colors", &MapGeneration::colors)
      .ReadOnly("createdPlayer",
                [](const MapGeneration& m, engine::WriteContext&) { return engine::Json(m.createdPlayer); });

  r.RegisterComponent<TileManager>("TileManager")
      .Field("mapSprite", &TileManager::mapSprite)
      .MaxImagePixels(kMaxBoardCells)
      .Field("fakeFillSprite", &TileManager::fakeFillSprite)
      .MaxImagePixels(kMaxBoardCells)
      .ReadOnly("tiles", [](const TileManager& m,
                            engine::WriteContext&) { return DumpTileGrid(m.tiles.get()); })
      .ReadOnly("instantiatedTiles",
                [](const TileManager& m, engine::WriteContext&) {
                  return DumpObjectGrid(m.instantiatedTiles.get());
                })
      .Field("colors", &TileManager::colors);

  // latestID is registered by its getter and setter rather than as a member, so loading a value
  // runs SetLatestID.
  r.RegisterComponent<TileObject>("TileObject")
      .Field("models", &TileObject::models)
      .Field("rend", &TileObject::rend)
      .Property("latestID", &TileObject::LatestID, &TileObject::SetLatestID);

  r.RegisterComponent<BoardCamera>("BoardCamera")
      .Field("fixedCamera", &BoardCamera::fixedCamera)
      .Field("margin", &BoardCamera::margin)
      .Field("insetTop", &BoardCamera::insetTop)
      .Field("insetBottom", &BoardCamera::insetBottom);
}

}  // namespace hopfill
