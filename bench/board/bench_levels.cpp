// Each shipped level played headless, as `hopfill --headless` plays it (fixed 1/60 s frames, no
// input after the first press that starts the game's time), against real time in the same run:
// BM_ShippedLevel/I/NAME plays the game scene at index I of the scene list for 20 seconds of game
// time per iteration; `x_real_time` is game time over
// the wall time it took. One benchmark per game scene of data/scenes.json, so new levels join.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <memory>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/data/data_loader.hpp"
#include "engine/io/paths.hpp"
#include "engine/data/type_registry.hpp"
#include "game/flow/event_manager.hpp"
#include "game/game_types.hpp"

#ifndef HOPFILL_SOURCE_DATA
#error "bench/CMakeLists.txt tells this benchmark where the data folder is"
#endif

namespace {

namespace fs = std::filesystem;

constexpr double kFrame = 1.0 / 60.0;
constexpr int kFrames = 20 * 60;

void BM_ShippedLevel(benchmark::State& state, int index) {
  engine::Log::SetStderrEnabled(false);
  const fs::path scratch = fs::temp_directory_path() / "hopfill-bench-levels";
  engine::Paths::SetDataDir(HOPFILL_SOURCE_DATA);
  engine::Paths::SetPersistentDataDir((scratch / "save").string());
  engine::Paths::SetConfigDir((scratch / "config").string());
  double gameSeconds = 0, wallSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    engine::TypeRegistry registry;
    hopfill::RegisterGameTypes(registry);
    auto e = std::make_unique<engine::Engine>();
    auto loader = std::make_unique<engine::DataLoader>(*e, registry, HOPFILL_SOURCE_DATA);
    loader->LoadAllAssets();
    loader->InstallSceneList();
    e->LoadSceneNow(index);
    // The game's time stands until the first press: one frame for the scene's starts, then the
    // press, as a player's tap would make it.
    e->Step(kFrame);
    hopfill::EventManager::GameStartEvent();
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < kFrames; ++f) e->Step(kFrame);
    wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    gameSeconds += kFrames * kFrame;
    state.PauseTiming();
    e.reset();  // before the loader: components may save through it as they go
    loader.reset();
    state.ResumeTiming();
  }
  if (wallSeconds > 0) state.counters["x_real_time"] = gameSeconds / wallSeconds;
  engine::Paths::ResetOverrides();
  std::error_code ec;
  fs::remove_all(scratch, ec);
}
}  // namespace

int main(int argc, char** argv) {
  // Game scenes start at index 2 of the list (0 logo, 1 loading).
  std::ifstream in(fs::path(HOPFILL_SOURCE_DATA) / "scenes.json");
  const nlohmann::json list = nlohmann::json::parse(in, nullptr, false);
  if (!list.is_object() || !list.contains("scenes") || !list["scenes"].is_array()) {
    std::cerr << HOPFILL_SOURCE_DATA << "/scenes.json: no scene list to play\n";
    return 1;
  }
  const auto& scenes = list["scenes"];
  for (std::size_t i = 2; i < scenes.size(); ++i) {
    const std::string file = scenes[i].is_string() ? scenes[i].get<std::string>() : "scene";
    benchmark::RegisterBenchmark(
        ("BM_ShippedLevel/" + std::to_string(i) + "/" + fs::path(file).stem().string()).c_str(),
        [i](benchmark::State& s) { BM_ShippedLevel(s, static_cast<int>(i)); })
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
