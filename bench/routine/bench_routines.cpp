// Routines against plain code doing the same work, in the same run:
//   BM_RoutineStartResume vs BM_CallbackQueue: start a routine that waits one frame and then does
//     a little work, resume it next frame; against a queue of callbacks run the next "frame".
//   BM_NestedBurst1024 vs BM_PlainDfs1024: one routine per cell of a 1024 x 1024 grid started as a
//     nested burst (each visit starts its four neighbours), against an iterative depth-first walk
//     of the same grid in the same order.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "bench/common/depth_first_walk.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/routine/routine.hpp"

namespace {

struct Host : engine::Component {};

engine::Routine WaitAndAdd(std::int64_t* sum, int value) {
  co_await engine::NextFrame{};
  *sum += value;
}

void BM_RoutineStartResume(benchmark::State& state) {
  engine::Log::SetStderrEnabled(false);
  engine::Engine e;
  Host& host = e.CreateObject("host").AddComponent<Host>();
  const int n = static_cast<int>(state.range(0));
  std::int64_t sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) host.StartRoutine(WaitAndAdd(&sum, i));
    e.Step(1.0 / 60.0);  // resumes all of them
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RoutineStartResume)->Arg(10000);

void BM_CallbackQueue(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::int64_t sum = 0;
  // Two queues that keep their storage, as a scheduler's would: this frame's, and the one being
  // run, swapped every frame.
  std::vector<std::function<void()>> queue, running;
  queue.reserve(static_cast<std::size_t>(n));
  running.reserve(static_cast<std::size_t>(n));
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) queue.emplace_back([&sum, i] { sum += i; });
    running.swap(queue);
    for (auto& f : running) f();
    running.clear();
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CallbackQueue)->Arg(10000);

constexpr int kSide = 1024;

struct Grid {
  std::vector<std::uint8_t> seen = std::vector<std::uint8_t>(kSide * kSide, 0);
  std::int64_t visits = 0;
};

// One routine per cell: a visit marks its cell and starts a routine for each neighbour that is on
// the grid and not yet marked, in the order +x, -x, +y, -y, each one's own neighbours first.
bool Claim(Grid* g, int x, int y) {
  if (x < 0 || y < 0 || x >= kSide || y >= kSide) return false;
  auto& cell = g->seen[static_cast<std::size_t>(x) * kSide + y];
  if (cell) return false;
  cell = 1;
  return true;
}

engine::Routine Visit(Grid* g, int x, int y) {
  ++g->visits;
  if (Claim(g, x + 1, y)) co_await engine::Start(Visit(g, x + 1, y));
  if (Claim(g, x - 1, y)) co_await engine::Start(Visit(g, x - 1, y));
  if (Claim(g, x, y + 1)) co_await engine::Start(Visit(g, x, y + 1));
  if (Claim(g, x, y - 1)) co_await engine::Start(Visit(g, x, y - 1));
}

void BM_NestedBurst1024(benchmark::State& state) {
  engine::Log::SetStderrEnabled(false);
  engine::Engine e;
  Host& host = e.CreateObject("host").AddComponent<Host>();
  for (auto _ : state) {
    state.PauseTiming();
    Grid g;
    state.ResumeTiming();
    Claim(&g, 0, 0);
    host.StartRoutine(Visit(&g, 0, 0));
    if (g.visits != kSide * kSide) state.SkipWithError("the burst missed cells");
    benchmark::DoNotOptimize(g.visits);
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_NestedBurst1024)->Unit(benchmark::kMillisecond);

void BM_PlainDfs1024(benchmark::State& state) {
  std::vector<bench::WalkFrame> stack;
  stack.reserve(kSide * kSide);
  for (auto _ : state) {
    state.PauseTiming();
    Grid g;
    state.ResumeTiming();
    // The same order as the nested starts: a cell is marked when entered, then its neighbours
    // are entered one after another, each one's own neighbours first.
    bench::DepthFirstWalk(0, 0, stack, [&](int x, int y) {
      if (x < 0 || y < 0 || x >= kSide || y >= kSide) return false;
      auto& cell = g.seen[static_cast<std::size_t>(x) * kSide + y];
      if (cell) return false;
      cell = 1;
      ++g.visits;
      return true;
    });
    if (g.visits != kSide * kSide) state.SkipWithError("the walk missed cells");
    benchmark::DoNotOptimize(g.visits);
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_PlainDfs1024)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
