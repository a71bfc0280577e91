#include "game/board/board_types.hpp"

#include "game/board/board_camera.hpp"
#include "game/board/map_generation.hpp"
#include "game/board/tile_manager.hpp"
#include "game/board/tile_object.hpp"

namespace hopfill {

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
            m.mapFile = j.is_string() ? j.get<std::string>() : std::string();
          },
          [](const MapGeneration& m, engine::WriteContext& c) {
            return engine::FieldCodec<std::shared_ptr<engine::Texture>>::Write(m.mapTexture, c);
          })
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
      .Field("width", &MapGeneration::width)
      .Field("height", &MapGeneration::height)
      .Field("colors", &MapGeneration::colors)
      .ReadOnly("createdPlayer",
                [](const MapGeneration& m, engine::WriteContext&) { return engine::Json(m.createdPlayer); });

  r.RegisterComponent<TileManager>("TileManager")
      .Field("mapSprite", &TileManager::mapSprite)
      .Field("fakeFillSprite", &TileManager::fakeFillSprite)
      .ReadOnly("tiles", [](const TileManager& m,
                            engine::WriteContext&) { return DumpTileGrid(m.tiles.get()); })
      .ReadOnly("instantiatedTiles",
                [](const TileManager& m, engine::WriteContext&) {
                  return DumpObjectGrid(m.instantiatedTiles.get());
                })
      .Field("colors", &TileManager::colors);

  r.RegisterComponent<TileObject>("TileObject")
      .Field("models", &TileObject::models)
      .Field("rend", &TileObject::rend)
      .Property("latestID", &TileObject::LatestID, &TileObject::SetLatestID);

  r.RegisterComponent<BoardCamera>("BoardCamera")
      .Field("fixedCamera", &BoardCamera::fixedCamera)
      .Field("margin", &BoardCamera::margin);
}

}  // namespace hopfill
