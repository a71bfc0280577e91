// Reusing 10,000 objects a frame from a warm stack pool against making and destroying the same
// objects from their template, in the same run:
//   BM_PoolTakeAndReturn10000: one iteration is one frame: the 10,000 objects taken in the frame
//     before are switched off, which sends each back to its pool (the way a shredder returns
//     them), and 10,000 are taken with Pull.
//   BM_CreateAndDestroy10000: the baseline: the 10,000 objects made in the frame before are
//     destroyed (they go together at the frame's end, as a game's would) and 10,000 are built from
//     the same template.
// Both do their work in a component's OnUpdate inside a real engine frame.
// The template is the pool demo's cube without physics: a PoolObject and a Renderer with a child
// model. Both report "allocs_per_frame", the allocations of the take-and-return or create-and-
// destroy work, counted by the operator new below (the warm pool's must be 0), and
// "frame_allocs", those of the whole engine frame around it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/renderer.hpp"
#include "game/pool/object_pool_vask.hpp"
#include "game/pool/pool_object.hpp"

#include "bench/common/counting_new.hpp"

namespace {

using hopfill::ObjectPoolVask;
using hopfill::PoolObject;

constexpr int kObjects = 10000;
constexpr double kFrame = 1.0 / 60;

/// Runs `work` in its OnUpdate, so it happens inside a frame.
struct Driver : engine::Component {
  std::function<void()> work;
  void OnUpdate() override { work(); }
};

engine::ObjectTemplate CubeTemplate() {
  return {"cube", [](engine::Engine& e, engine::Scene&) -> engine::SceneObject& {
            auto& root = e.CreateObject("PoolCube");
            root.AddComponent<PoolObject>();
            auto& model = e.CreateObject("Model", &root.Transform());
            model.AddComponent<engine::Renderer>().SetMesh("cube");
            return root;
          }};
}

void BM_PoolTakeAndReturn10000(benchmark::State& state) {
  engine::Log::SetStderrEnabled(false);
  engine::Engine e;
  ObjectPoolVask<PoolObject> pool(CubeTemplate(), kObjects);
  std::vector<PoolObject*> out;
  out.reserve(kObjects);
  std::size_t workAllocs = 0;
  e.CreateObject("Driver").AddComponent<Driver>().work = [&] {
    const std::size_t start = gAllocations;
    for (PoolObject* p : out) p->Object().SetActive(false);
    out.clear();
    for (int i = 0; i < kObjects; ++i) out.push_back(&pool.Pull());
    workAllocs += gAllocations - start;
  };
  e.Step(kFrame);  // warm: every object has been out once
  e.Step(kFrame);
  workAllocs = 0;
  const std::size_t before = gAllocations;
  for (auto _ : state) {
    e.Step(kFrame);
    benchmark::DoNotOptimize(pool.PooledCount());
  }
  const double allocs = static_cast<double>(workAllocs);
  const auto frames = static_cast<double>(state.iterations());
  // The pool's own work, and the whole frame's (the engine's frame allocates a little of its own).
  state.counters["allocs_per_frame"] = allocs / frames;
  state.counters["frame_allocs"] = static_cast<double>(gAllocations - before) / frames;
  state.SetItemsProcessed(state.iterations() * kObjects);
  if (pool.PooledCount() != 0 || out.size() != kObjects) {
    state.SkipWithError("objects went missing from the pool");
  }
  if (allocs > 0) state.SkipWithError("the warm pool allocated");
}
BENCHMARK(BM_PoolTakeAndReturn10000)->Unit(benchmark::kMillisecond);

void BM_CreateAndDestroy10000(benchmark::State& state) {
  engine::Log::SetStderrEnabled(false);
  engine::Engine e;
  const engine::ObjectTemplate tmpl = CubeTemplate();
  std::vector<engine::SceneObject*> out;
  out.reserve(kObjects);
  e.CreateObject("Driver").AddComponent<Driver>().work = [&] {
    for (engine::SceneObject* o : out) e.Destroy(*o);
    out.clear();
    for (int i = 0; i < kObjects; ++i) out.push_back(&e.Instantiate(tmpl, engine::Vec3(0.0f)));
  };
  e.Step(kFrame);
  e.Step(kFrame);
  std::size_t workAllocs = 0;
  std::size_t before = 0;
  for (auto _ : state) {
    before = gAllocations;
    e.Step(kFrame);  // the objects are destroyed at the frame's end: part of the work
    workAllocs += gAllocations - before;
  }
  const auto frames = static_cast<double>(state.iterations());
  state.counters["allocs_per_frame"] = static_cast<double>(workAllocs) / frames;
  state.counters["frame_allocs"] = static_cast<double>(workAllocs) / frames;
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_CreateAndDestroy10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
