// The board and its characters against plain code in the same run:
//   BM_BoardMemory512: resident bytes per tile of a built 512 x 512 board (peak and current
//     resident size after the build minus the resident size of the empty scene before it),
//     measured in a child process of its own, so what ran before does not count.
//   BM_ClaimBurst1024 vs BM_PlainDfs1024: the immediate burst of a claim fill over a 1024 x 1024
//     board whose tiles all show the colour already, against an iterative depth-first walk of the
//     same grid of tiles in the same order with a plain visited array. Goal: at most 1.5 x.
//     Interleaved (--benchmark_enable_random_interleaving, 10 repetitions, two pinned cores of a
//     shared machine), three runs each: 1.76 to 2.28 x before the visits were made inline and the
//     walk stopped looking back, 1.19 to 1.47 x after. Run one after the other instead, the burst
//     once took 44 ms against the walk's 26 (1.7 x) while the machine was busy elsewhere.
//   BM_Frame100x100: one frame of a 100 x 100 board with 8 recorded characters walking and
//     claiming, a few thousand hop tweens live (the `tweens` counter says how many).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/depth_first_walk.hpp"
#include "bench/common/fresh_process.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/renderer.hpp"
#include "engine/io/texture.hpp"
#include "engine/tween/tween.hpp"
#include "game/board/map_generation.hpp"
#include "game/board/tile_manager.hpp"
#include "game/board/tile_object.hpp"
#include "game/movers/recorded_player.hpp"
#include "game/movers/recorded_player_coloring.hpp"

namespace {

using hopfill::MapGeneration;

engine::ObjectTemplate TileTemplate(bool withModels) {
  return {"tile", [withModels](engine::Engine& e, engine::Scene&) -> engine::SceneObject& {
            engine::SceneObject& root = e.CreateObject("Tile");
            auto& view = root.AddComponent<hopfill::TileObject>();
            if (!withModels) return root;
            engine::SceneObject& floor = e.CreateObject("Floor", &root.Transform());
            floor.Transform().SetLocalScale(engine::Vec3(0.8f));
            auto& rend = floor.AddComponent<engine::Renderer>();
            rend.SetMesh("tile");
            engine::SceneObject& wall = e.CreateObject("Wall", &root.Transform());
            wall.AddComponent<engine::Renderer>().SetMesh("cube");
            wall.SetActive(false);
            view.models = {floor, wall};
            view.rend = rend;
            return root;
          }};
}

hopfill::Palette Shown() {
  return {{0.9f, 0.9f, 0.9f, 1}, {0.1f, 0.1f, 0.1f, 1}, {0.8f, 0.2f, 0.2f, 1},
          {0.2f, 0.3f, 0.9f, 1}, {0.2f, 0.8f, 0.3f, 1}, {0.9f, 0.8f, 0.1f, 1}};
}

MapGeneration& AddBoard(engine::Engine& e, int w, int h, engine::Color fill, bool withModels) {
  engine::SceneObject& board = e.CreateObject("Board");
  board.AddComponent<hopfill::TileManager>();
  auto& b = board.AddComponent<MapGeneration>();
  b.width = w;
  b.height = h;
  b.mapTexture = std::make_shared<engine::Texture>(
      w, h, std::vector<engine::Color>(static_cast<std::size_t>(w) * h, fill));
  b.colors = Shown();
  b.tileObjectTemplate = std::make_shared<engine::ObjectTemplate>(TileTemplate(withModels));
  return b;
}

// ---- memory -----------------------------------------------------------------------------------

std::int64_t StatusKiB(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string k = std::string(key) + ":";
  while (std::getline(in, line)) {
    if (line.rfind(k, 0) == 0) return std::stoll(line.substr(k.size()));
  }
  return 0;
}

// A forked child starts with its parent's peak: this sets it to the resident size now.
void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_BoardMemory512(benchmark::State& state) {
  engine::Log::SetStderrEnabled(false);
  constexpr int kSide = 512;
  for (auto _ : state) {
    const auto [peak, rss] = bench::InFreshProcess<2>([] {
      engine::Engine e;
      e.CreateObject("Empty scene");
      e.Step(1.0 / 60.0);
      ResetPeak();
      const std::int64_t peak0 = StatusKiB("VmHWM"), rss0 = StatusKiB("VmRSS");
      AddBoard(e, kSide, kSide, engine::Color::White(), true);
      e.Step(1.0 / 60.0);
      const std::int64_t peak1 = StatusKiB("VmHWM"), rss1 = StatusKiB("VmRSS");
      const double tiles = double(kSide) * kSide;
      return std::array<double, 2>{double(peak1 - peak0) * 1024.0 / tiles,
                                   double(rss1 - rss0) * 1024.0 / tiles};
    });
    state.counters["peak_bytes_per_tile"] = peak;
    state.counters["rss_bytes_per_tile"] = rss;
  }
}
BENCHMARK(BM_BoardMemory512)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- the claim burst --------------------------------------------------------------------------

constexpr int kSide = 1024;

struct BigBoard {
  engine::Engine engine;
  MapGeneration* builder = nullptr;
  hopfill::TileManager* registry = nullptr;
  hopfill::RecordedPlayer* player = nullptr;

  // The board's parts find each other through the game's single instances, which a board built
  // by another benchmark since takes over: this one takes them back before it is measured.
  void Use() {
    MapGeneration::Instance = builder;
    hopfill::TileManager::Instance = registry;
  }

  BigBoard() {
    engine::Log::SetStderrEnabled(false);
    builder = &AddBoard(engine, kSide, kSide, engine::Color::Blue(), false);
    registry = builder->Object().GetComponent<hopfill::TileManager>();
    engine::SceneObject& o = engine.CreateObject("Blue");
    o.AddComponent<hopfill::RecordedPlayerColoring>();
    player = &o.AddComponent<hopfill::RecordedPlayer>();
    player->color = MapGeneration::ColorID::blue;
    player->recordedStages = {{{engine::Vec2(0, 0)}}};
    player->recordedClosedAreas = {std::make_shared<engine::Texture>(1, 1)};
    engine.Step(1.0 / 60.0);  // builds, and the character's one-step route claims once
  }
};

BigBoard& Big() {
  static BigBoard board;
  board.Use();
  return board;
}

void BM_ClaimBurst1024(benchmark::State& state) {
  BigBoard& b = Big();
  for (auto _ : state) {
    b.player->checkedTiles.Clear();
    b.player->StartRoutine(b.player->FloodFill(0, 0, 3));
    if (b.player->checkedTiles.Count() != std::int64_t{kSide} * kSide) {
      state.SkipWithError("the burst missed tiles");
    }
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_ClaimBurst1024)->Unit(benchmark::kMillisecond);

void BM_PlainDfs1024(benchmark::State& state) {
  BigBoard& b = Big();
  const hopfill::TileGrid& grid = *b.builder->tiles;
  std::vector<bench::WalkFrame> stack;
  std::vector<std::uint8_t> seen(static_cast<std::size_t>(kSide) * kSide);
  for (auto _ : state) {
    std::fill(seen.begin(), seen.end(), 0);
    std::int64_t visits = 0;
    bench::DepthFirstWalk(0, 0, stack, [&](int x, int y) {
      if (!grid.Contains(x, y)) return false;
      auto& s = seen[grid.Index(x, y)];
      if (s) return false;
      const hopfill::Tile* t = grid.At(x, y);
      if (!t || t->ID != 3) return false;
      s = 1;
      ++visits;
      return true;
    });
    if (visits != std::int64_t{kSide} * kSide) state.SkipWithError("the walk missed tiles");
    benchmark::DoNotOptimize(visits);
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_PlainDfs1024)->Unit(benchmark::kMillisecond);

// ---- a frame of play --------------------------------------------------------------------------

constexpr int kBoard = 100;
constexpr int kCharacters = 8;
constexpr int kStrip = kBoard / kCharacters;  // 12 columns each
constexpr int kStageRows = 8;

// Character i walks up the middle of its strip; stage s claims the strip's rows below 8 (s + 1),
// so each stage's new rows hop in waves while the character walks on.
struct PlayScene {
  std::unique_ptr<engine::Engine> engine;
  int frames = 0;

  void Build() {
    engine.reset();
    engine = std::make_unique<engine::Engine>();
    AddBoard(*engine, kBoard, kBoard, engine::Color::White(), true);
    static const MapGeneration::ColorID kColours[] = {MapGeneration::ColorID::blue,
                                                      MapGeneration::ColorID::green,
                                                      MapGeneration::ColorID::yellow,
                                                      MapGeneration::ColorID::red};
    for (int i = 0; i < kCharacters; ++i) {
      const auto colour = kColours[i % 4];
      const engine::Color mark = hopfill::DefaultRegistryPalette()[static_cast<std::size_t>(colour)];
      engine::SceneObject& o = engine->CreateObject("Character " + std::to_string(i));
      auto& body = engine->CreateObject("Body", &o.Transform()).AddComponent<engine::Renderer>();
      o.AddComponent<hopfill::RecordedPlayerColoring>().playerRenderers = {body};
      auto& p = o.AddComponent<hopfill::RecordedPlayer>();
      p.color = colour;
      p.speed = 40;
      p.playerRotationTransform = body.Transform();
      const int cx = i * kStrip + kStrip / 2;
      for (int s = 0; (s + 1) * kStageRows <= kBoard; ++s) {
        p.recordedStages.push_back({{engine::Vec2(cx, s * kStageRows + kStageRows - 1)}});
        auto mask = std::make_shared<engine::Texture>(kBoard, kBoard);
        for (int x = i * kStrip; x < (i + 1) * kStrip; ++x) {
          for (int y = 0; y < (s + 1) * kStageRows; ++y) mask->SetPixel(x, y, mark);
        }
        p.recordedClosedAreas.push_back(mask);
      }
    }
    frames = 0;
    for (int f = 0; f < 30; ++f) Step();  // past the start, into steady claiming
  }
  void Step() {
    engine->Step(1.0 / 60.0);
    ++frames;
  }
};

void BM_Frame100x100(benchmark::State& state) {
  engine::Log::SetStderrEnabled(false);
  PlayScene scene;
  scene.Build();
  double tweens = 0;
  std::int64_t measured = 0;
  for (auto _ : state) {
    if (scene.frames >= 150) {  // the routes near their end: start the level again
      state.PauseTiming();
      scene.Build();
      state.ResumeTiming();
    }
    scene.Step();
    tweens += engine::Tween::PlayingTweens();
    ++measured;
  }
  state.counters["tweens"] = measured ? tweens / double(measured) : 0;
}
BENCHMARK(BM_Frame100x100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
