// Where a board's memory goes, tile by tile: live heap bytes (what malloc hands out, with its
// 8-byte chunk header) counted by the operator new below while 65,536 tiles are built piece by
// piece, the same pieces the board builder makes for the tile template of bench_board.cpp:
//   object / child objects: a scene object with its transform (root, then floor and wall);
//   renderer: a Renderer component on it; material copy: the renderer's own material, made on the
//   first colour change; tile view: the TileObject; board grids: the builder's Tile objects and
//   both grids, from a real 256 x 256 build minus the parts above.
// BM_ShippedTiles512 builds a 512 x 512 board from the shipped tile template (data/prefabs/tile.json)
// with the shipped palette and a wall on every seventh tile: the figure a player's board costs.
// Each benchmark reports `bytes_per_tile` and `allocs_per_tile`; their sum is the board's heap
// per tile (BM_BoardMemory512 in bench_board measures the resident size of a built board). Each
// measures in a process of its own (bench::InFreshProcess), so the figures hold in any order.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#include "bench/common/fresh_process.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/renderer.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/data/data_loader.hpp"
#include "engine/io/texture.hpp"
#include "engine/data/type_registry.hpp"
#include "game/board/map_generation.hpp"
#include "game/board/tile_manager.hpp"
#include "game/board/tile_object.hpp"
#include "game/game_types.hpp"

namespace {
std::size_t gBytes = 0;
std::size_t gAllocs = 0;
constexpr std::size_t kChunkHeader = 8;
}  // namespace

// GCC sees the free() in these replacements next to inlined calls of the library's new and calls
// them mismatched; they are the replacements, so both sides are ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  gBytes += malloc_usable_size(p) + kChunkHeader;
  ++gAllocs;
  return p;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  gBytes -= malloc_usable_size(p) + kChunkHeader;
  --gAllocs;
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  if (!p) return;
  gBytes -= malloc_usable_size(p) + kChunkHeader;
  --gAllocs;
  std::free(p);
}
#pragma GCC diagnostic pop

namespace {

constexpr int kSide = 256;
constexpr int kTiles = kSide * kSide;

struct Parts {
  engine::Engine engine;
  std::vector<engine::SceneObject*> roots, floors, walls;
  std::vector<engine::Renderer*> floorRenderers;
};

// Runs `step` once for a fresh set of parts made by the steps before it, and reports the heap it
// added per tile.
void Measure(benchmark::State& state, int upTo) {
  engine::Log::SetStderrEnabled(false);
  const std::vector<std::function<void(Parts&)>> steps = {
      [](Parts& p) {
        for (int i = 0; i < kTiles; ++i) p.roots.push_back(&p.engine.CreateObject("Tile"));
      },
      [](Parts& p) {
        for (int i = 0; i < kTiles; ++i) {
          p.floors.push_back(&p.engine.CreateObject("Floor", &p.roots[i]->Transform()));
          p.walls.push_back(&p.engine.CreateObject("Wall", &p.roots[i]->Transform()));
        }
      },
      [](Parts& p) {
        for (int i = 0; i < kTiles; ++i) {
          auto& r = p.floors[i]->AddComponent<engine::Renderer>();
          r.SetMesh("tile");
          p.floorRenderers.push_back(&r);
          p.walls[i]->AddComponent<engine::Renderer>().SetMesh("cube");
        }
      },
      [](Parts& p) {
        for (engine::Renderer* r : p.floorRenderers) r->GetMaterial(0).color = engine::Color::Red();
      },
      [](Parts& p) {
        for (int i = 0; i < kTiles; ++i) {
          auto& view = p.roots[i]->AddComponent<hopfill::TileObject>();
          view.models = {*p.floors[i], *p.walls[i]};
          view.rend = *p.floorRenderers[i];
        }
      },
  };
  for (auto _ : state) {
    const auto [bytes, allocs] = bench::InFreshProcess<2>([&] {
      auto parts = std::make_unique<Parts>();
      for (int s = 0; s < upTo; ++s) steps[static_cast<std::size_t>(s)](*parts);
      const std::size_t bytes0 = gBytes, allocs0 = gAllocs;
      steps[static_cast<std::size_t>(upTo)](*parts);
      return std::array<double, 2>{double(gBytes - bytes0) / kTiles,
                                   double(gAllocs - allocs0) / kTiles};
    });
    state.counters["bytes_per_tile"] = bytes;
    state.counters["allocs_per_tile"] = allocs;
  }
}

void BM_TileRootObject(benchmark::State& s) { Measure(s, 0); }
void BM_TileChildObjects(benchmark::State& s) { Measure(s, 1); }
void BM_TileRenderers(benchmark::State& s) { Measure(s, 2); }
void BM_TileMaterialCopy(benchmark::State& s) { Measure(s, 3); }
void BM_TileView(benchmark::State& s) { Measure(s, 4); }
BENCHMARK(BM_TileRootObject)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileChildObjects)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileRenderers)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileMaterialCopy)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileView)->Iterations(1)->Unit(benchmark::kMillisecond);

// Builds a side x side board through the board builder in an empty scene of `e` and reports the
// heap it added per tile.
std::array<double, 2> MeasureBoard(engine::Engine& e, int side,
                  std::shared_ptr<const engine::ObjectTemplate> tileTemplate,
                  std::shared_ptr<engine::Texture> map, hopfill::Palette colors) {
  e.CreateObject("Empty scene");
  e.Step(1.0 / 60.0);
  const std::size_t bytes0 = gBytes, allocs0 = gAllocs;
  engine::SceneObject& board = e.CreateObject("Board");
  board.AddComponent<hopfill::TileManager>();
  auto& b = board.AddComponent<hopfill::MapGeneration>();
  b.width = b.height = side;
  b.mapTexture = std::move(map);
  b.colors = std::move(colors);
  b.tileObjectTemplate = std::move(tileTemplate);
  e.Step(1.0 / 60.0);
  const double tiles = double(side) * side;
  return {double(gBytes - bytes0) / tiles, double(gAllocs - allocs0) / tiles};
}

void Report(benchmark::State& state, const std::array<double, 2>& figures) {
  state.counters["bytes_per_tile"] = figures[0];
  state.counters["allocs_per_tile"] = figures[1];
}

// The whole build through the board builder, with the same tile template, for the total and what
// the grids and Tiles add on top of the parts.
void BM_TileWholeBoard(benchmark::State& state) {
  engine::Log::SetStderrEnabled(false);
  for (auto _ : state) {
    Report(state, bench::InFreshProcess<2>([] {
    engine::Engine e;
    auto tileTemplate = std::make_shared<engine::ObjectTemplate>(engine::ObjectTemplate{
        "tile", [](engine::Engine& en, engine::Scene&) -> engine::SceneObject& {
          engine::SceneObject& root = en.CreateObject("Tile");
          auto& view = root.AddComponent<hopfill::TileObject>();
          engine::SceneObject& floor = en.CreateObject("Floor", &root.Transform());
          auto& rend = floor.AddComponent<engine::Renderer>();
          rend.SetMesh("tile");
          engine::SceneObject& wall = en.CreateObject("Wall", &root.Transform());
          wall.AddComponent<engine::Renderer>().SetMesh("cube");
          wall.SetActive(false);
          view.models = {floor, wall};
          view.rend = rend;
          return root;
        }});
    return MeasureBoard(e, kSide, std::move(tileTemplate),
                        std::make_shared<engine::Texture>(
                            kSide, kSide, std::vector<engine::Color>(kTiles, engine::Color::White())),
                        {{0.9f, 0.9f, 0.9f, 1}});
    }));
  }
}
BENCHMARK(BM_TileWholeBoard)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ShippedTiles512(benchmark::State& state) {
  engine::Log::SetStderrEnabled(false);
  static constexpr int kShippedSide = 512;
  for (auto _ : state) {
    Report(state, bench::InFreshProcess<2>([] {
    engine::TypeRegistry registry;
    hopfill::RegisterGameTypes(registry);
    engine::Engine e;
    engine::DataLoader loader(e, registry, HOPFILL_SOURCE_DATA);
    auto tileTemplate = loader.LoadTemplate("prefabs/tile.json");
    std::vector<engine::Color> pixels(std::size_t{kShippedSide} * kShippedSide,
                                      engine::Color::White());
    for (std::size_t i = 0; i < pixels.size(); i += 7) pixels[i] = engine::Color::Black();
    return MeasureBoard(e, kShippedSide, std::move(tileTemplate),
                        std::make_shared<engine::Texture>(kShippedSide, kShippedSide, std::move(pixels)),
                        {{0.93f, 0.93f, 0.9f, 1}, {0.18f, 0.18f, 0.22f, 1}, {0.9f, 0.3f, 0.3f, 1},
                         {0.25f, 0.45f, 0.95f, 1}, {0.3f, 0.8f, 0.4f, 1}, {0.98f, 0.8f, 0.2f, 1}});
    }));
  }
}
BENCHMARK(BM_ShippedTiles512)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
