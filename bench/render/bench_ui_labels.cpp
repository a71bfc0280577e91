// Text labels through the renderer's texture cache against labels that must be made again each
// frame, in the same run, on SDL's offscreen driver:
//   BM_CounterLabelsUnchanged: 40 counter labels on a 540 x 960 canvas whose text is set every
//     frame to what it already shows (what a counter's per-frame write does): one iteration is
//     one frame drawn. Reports "uploads_per_frame", which must be 0.
//   BM_CounterLabelsChangingBaseline: the same labels with a new number every frame, so every
//     label is rendered and uploaded again: the cost the cache saves.
// Both read the frame back (glReadPixels) every 16 frames so the GL work is really done.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/renderer.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/scene_renderer.hpp"
#include "engine/render/window.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"

namespace {

constexpr int kLabels = 40;

struct LabelScene {
  engine::Engine engine;
  std::vector<engine::Text*> labels;
  LabelScene() {
    engine.CreateObject("Main Camera").AddComponent<engine::Camera>();
    auto& canvas = engine.CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    for (int i = 0; i < kLabels; ++i) {
      auto& o = engine.CreateObject("label", &canvas.Transform());
      auto& r = o.AddComponent<engine::RectTransform>();
      r.SetAnchorMin({0, 1});
      r.SetAnchorMax({0, 1});
      r.SetPivot({0, 1});
      r.SetAnchoredPosition(
          {40.0f + static_cast<float>(i % 4) * 250, -40.0f - static_cast<float>(i / 4) * 180});
      r.SetSizeDelta({240, 160});
      auto& t = o.AddComponent<engine::Text>();
      t.SetFontSize(60);
      t.SetText(std::to_string(i));
      labels.push_back(&t);
    }
  }
};

std::unique_ptr<engine::render::Window> OpenWindow(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  auto window = std::make_unique<engine::render::Window>(
      engine::render::WindowConfig{"hopfill bench", 540, 960, false, false, true});
  try {
    window->Open();
  } catch (const engine::render::WindowError& e) {
    state.SkipWithError(e.what());
    return nullptr;
  }
  return window;
}

void RunLabels(benchmark::State& state, bool changing) {
  engine::Log::SetStderrEnabled(false);
  auto window = OpenWindow(state);
  if (!window) return;
  {
    LabelScene scene;
    engine::render::SceneRenderer renderer(*window);
    renderer.Draw(scene.engine);
    long frame = 0, uploads = 0;
    for (auto _ : state) {
      ++frame;
      for (int i = 0; i < kLabels; ++i) {
        scene.labels[static_cast<std::size_t>(i)]->SetText(
            std::to_string(changing ? frame * kLabels + i : i));
      }
      renderer.Draw(scene.engine);
      uploads += renderer.LastStats().textUploads;
      if (frame % 16 == 0) benchmark::DoNotOptimize(window->ReadFrame().Width());
    }
    state.counters["uploads_per_frame"] =
        benchmark::Counter(static_cast<double>(uploads) / static_cast<double>(std::max(1L, frame)));
  }
  window->Close();
}

void BM_CounterLabelsUnchanged(benchmark::State& state) { RunLabels(state, false); }
void BM_CounterLabelsChangingBaseline(benchmark::State& state) { RunLabels(state, true); }

}  // namespace

BENCHMARK(BM_CounterLabelsUnchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CounterLabelsChangingBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
