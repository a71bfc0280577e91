#pragma once
// A board built in code on the real frame loop: a tile template (a TileObject with a floor model
// that hops and an inactive wall model), a player template, a map drawn as text, and the scene's
// MapGeneration and TileManager.
//
// Maps are drawn as the picture looks: the first string is the top row (y = height - 1).
//   '.' white  '#' black (wall)  'R' red  'B' blue  'G' green  'Y' yellow
//   '?' a pixel that matches nothing (a transparent one)
#include <memory>
#include <string>
#include <vector>

#include "engine/core/renderer.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/io/texture.hpp"
#include "game/board/map_generation.hpp"
#include "game/board/tile_manager.hpp"
#include "game/board/tile_object.hpp"
#include "game/movers/player_controller.hpp"
#include "tests/common/test_world.hpp"

namespace board_test {

inline engine::Color MapColor(char c) {
  switch (c) {
    case '.': return engine::Color::White();
    case '#': return engine::Color::Black();
    case 'R': return engine::Color::Red();
    case 'B': return engine::Color::Blue();
    case 'G': return engine::Color::Green();
    case 'Y': return engine::Color::Yellow();
    default: return engine::Color::Clear();
  }
}

/// A texture from rows drawn top row first.
inline std::shared_ptr<engine::Texture> MapImage(const std::vector<std::string>& rows) {
  const int h = static_cast<int>(rows.size());
  const int w = h > 0 ? static_cast<int>(rows[0].size()) : 0;
  auto t = std::make_shared<engine::Texture>(w, h);
  for (int row = 0; row < h; ++row) {
    for (int x = 0; x < w; ++x) t->SetPixel(x, h - 1 - row, MapColor(rows[row][x]));
  }
  return t;
}

/// A board palette whose colours are easy to tell apart from the map's (and so from the
/// registry's): what is shown never equals what was decoded by accident.
inline hopfill::Palette ShownPalette() {
  return {{0.9f, 0.9f, 0.9f, 1}, {0.1f, 0.1f, 0.1f, 1}, {0.8f, 0.2f, 0.2f, 1},
          {0.2f, 0.3f, 0.9f, 1}, {0.2f, 0.8f, 0.3f, 1}, {0.9f, 0.8f, 0.1f, 1}};
}

inline engine::ObjectTemplate TileTemplate() {
  return {"tile", [](engine::Engine& e, engine::Scene&) -> engine::SceneObject& {
            engine::SceneObject& root = e.CreateObject("Tile");
            engine::SceneObject& floor = e.CreateObject("Floor", &root.Transform());
            floor.Transform().SetLocalScale(engine::Vec3(0.8f));
            auto& floorRend = floor.AddComponent<engine::Renderer>();
            floorRend.SetMesh("tile");
            engine::SceneObject& wall = e.CreateObject("Wall", &root.Transform());
            wall.AddComponent<engine::Renderer>().SetMesh("cube");
            wall.SetActive(false);
            auto& view = root.AddComponent<hopfill::TileObject>();
            view.models = {floor, wall};
            view.rend = floorRend;
            return root;
          }};
}

/// A tile object with no models: enough for boards whose tiles never hop (the large ones).
inline engine::ObjectTemplate BareTileTemplate() {
  return {"bare tile", [](engine::Engine& e, engine::Scene&) -> engine::SceneObject& {
            engine::SceneObject& root = e.CreateObject("Tile");
            root.AddComponent<hopfill::TileObject>();
            return root;
          }};
}

inline engine::ObjectTemplate PlayerTemplate() {
  return {"player", [](engine::Engine& e, engine::Scene&) -> engine::SceneObject& {
            engine::SceneObject& root = e.CreateObject("Player");
            auto& pc = root.AddComponent<hopfill::PlayerController>();
            pc.moveSpeed = 1000;  // lands on each tile: positions are easy to read
            return root;
          }};
}

class BoardWorld : public testing_world::TestWorld {
 public:
  explicit BoardWorld(double frameSeconds = 1.0 / 60.0) : TestWorld(frameSeconds) {}

  /// Adds the board object (registry and builder) for `map`; the build runs in the next frame.
  hopfill::MapGeneration& AddBoard(std::shared_ptr<engine::Texture> map,
                                   hopfill::Palette colors = ShownPalette(),
                                   const engine::ObjectTemplate* tile = nullptr) {
    engine::SceneObject& board = Engine().CreateObject("Board");
    registry = &board.AddComponent<hopfill::TileManager>();
    builder = &board.AddComponent<hopfill::MapGeneration>();
    builder->width = map ? map->Width() : 0;
    builder->height = map ? map->Height() : 0;
    builder->mapTexture = std::move(map);
    builder->mapFile = "levels/test/map.png";
    builder->colors = std::move(colors);
    builder->tileObjectTemplate = std::make_shared<engine::ObjectTemplate>(tile ? *tile : tileTemplate);
    builder->playerObject = std::make_shared<engine::ObjectTemplate>(playerTemplate);
    return *builder;
  }
  /// AddBoard and one frame, so the board is built.
  hopfill::MapGeneration& Build(const std::vector<std::string>& rows,
                                hopfill::Palette colors = ShownPalette()) {
    AddBoard(MapImage(rows), std::move(colors));
    Step();
    return *builder;
  }

  [[nodiscard]] hopfill::Tile* TileAt(int x, int y) const { return builder->tiles->At(x, y); }
  [[nodiscard]] hopfill::TileObject* ViewAt(int x, int y) const {
    return builder->instantiatedTiles->View(x, y);
  }
  [[nodiscard]] engine::SceneObject* ObjectAt(int x, int y) const {
    return builder->instantiatedTiles->At(x, y);
  }
  [[nodiscard]] hopfill::PlayerController* Player() {
    return Engine().FindObjectOfType<hopfill::PlayerController>();
  }

  engine::ObjectTemplate tileTemplate = TileTemplate();
  engine::ObjectTemplate playerTemplate = PlayerTemplate();
  hopfill::MapGeneration* builder = nullptr;
  hopfill::TileManager* registry = nullptr;
};

}  // namespace board_test
