// The tile hop's tweens against a hand-written loop doing the same work, in the same run:
//   BM_HopTweens5000: 5000 tiles hopping without pause through the tween system. A hop is six
//     tweens, four at once: rise then fall, swell then settle, a colour blend and the half-turn
//     flip (OutQuad, the follow-ups InQuad), and the flip's completion sets the model upright and
//     starts the tile's next hop. One iteration is one 60 Hz frame of the tween update.
//   BM_HopTweens5000Baseline: the same hops as plain structs with the timers, eases and writes
//     spelt out (the same Transform and material writes on the same kind of objects).
// Both report "allocs_per_frame", counted by the operator new below; the tween system's must be 0.
// Goal: the tween system at most 1.6 x the hand loop. The tween walk is bound by memory (records,
// targets and callbacks lie scattered), the hand loop by its arithmetic, so the ratio follows the
// load of the machine: run both interleaved (--benchmark_enable_random_interleaving, 10
// repetitions) and compare medians. Five such runs on two pinned cores of a shared machine gave
// 1.34 to 1.57 x (median 1.40) before the walk loaded its records ahead and 1.27 to 1.59 x (median
// 1.48) after: the same within the spread. A later, quieter sitting, the same build against one
// without the loads ahead: 708 against 747 us a frame, 1.40 x against 1.45 x (medians of five).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/renderer.hpp"
#include "engine/tween/tween.hpp"
#include "engine/tween/tween_system.hpp"

#include "bench/common/counting_new.hpp"

namespace {

using engine::Color;
using engine::Ease;
using engine::Quat;
using engine::Vec3;

constexpr int kTiles = 5000;
constexpr float kFrame = 1.0f / 60;
constexpr int kHopFrames = 25;  // a hop of 0.4 s takes 25 frames at 60 Hz
constexpr std::array<Color, 2> kColors{Color{0.2f, 0.6f, 1, 1}, Color{1, 0.8f, 0.1f, 1}};

struct Tile {
  engine::Transform* model;
  engine::Renderer* rend;
  int colour;
};

/// 5000 tiles laid out as a board: a root per cell with the floor model as its child, which
/// carries the renderer whose own material the hop recolours.
std::vector<Tile> MakeBoard(engine::Engine& e) {
  std::vector<Tile> tiles;
  tiles.reserve(kTiles);
  for (int i = 0; i < kTiles; ++i) {
    auto& root = e.CreateObject("tile");
    root.Transform().SetPosition({static_cast<float>(i % 100), 0, static_cast<float>(i / 100)});
    auto& model = e.CreateObject("model", &root.Transform());
    model.Transform().SetLocalScale(Vec3(0.8f));
    auto& rend = model.AddComponent<engine::Renderer>();
    rend.GetMaterial(0).color = kColors[0];
    tiles.push_back({&model.Transform(), &rend, 0});
  }
  return tiles;
}

void StartHop(Tile* t) {
  using engine::Tween;
  engine::Transform& m = *t->model;
  const Vec3 p = m.Position();
  Tween::Move(m, p + Vec3(0, 0.3f, 0), 0.2f).SetEase(Ease::OutQuad).OnComplete([t] {
    engine::Transform& model = *t->model;
    Tween::Move(model, model.Position() - Vec3(0, 0.3f, 0), 0.2f).SetEase(Ease::InQuad);
  });
  Tween::Scale(m, 1.0f, 0.2f).SetEase(Ease::OutQuad).OnComplete([t] {
    Tween::Scale(*t->model, 0.8f, 0.2f).SetEase(Ease::InQuad);
  });
  t->colour ^= 1;
  Tween::Color(*t->rend, kColors[static_cast<std::size_t>(t->colour)], 0.4f).SetEase(Ease::OutQuad);
  Tween::Rotate(m, {0, 0, -180}, 0.4f).SetEase(Ease::OutQuad).OnComplete([t] {
    t->model->SetLocalRotation(engine::QuatIdentity());
    StartHop(t);
  });
}

void BM_HopTweens5000(benchmark::State& state) {
  engine::Log::SetStderrEnabled(false);
  engine::Engine e;
  std::vector<Tile> tiles = MakeBoard(e);
  engine::TweenSystem& tweens = engine::TweenSystem::Of(e);
  // Up to six records per tile in the frame a rise hands over to its fall.
  tweens.SetCapacity(6 * kTiles, 1000);
  // Tiles start over one hop's frames, so completions spread over every frame.
  for (int f = 0; f < kHopFrames; ++f) {
    for (int i = f; i < kTiles; i += kHopFrames) StartHop(&tiles[static_cast<std::size_t>(i)]);
    tweens.Update(kFrame, kFrame);
  }
  for (int f = 0; f < 4 * kHopFrames; ++f) tweens.Update(kFrame, kFrame);

  std::size_t updates = 0;
  const std::size_t before = gAllocations;
  for (auto _ : state) {
    updates += static_cast<std::size_t>(tweens.PlayingTweens());
    tweens.Update(kFrame, kFrame);
  }
  const double allocs = static_cast<double>(gAllocations - before);
  state.counters["allocs_per_frame"] = allocs / static_cast<double>(state.iterations());
  state.counters["tweens_per_frame"] =
      static_cast<double>(updates) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<std::int64_t>(updates));
  if (allocs > 0) state.SkipWithError("the tween update allocated in steady state");
}
BENCHMARK(BM_HopTweens5000);

/// One tile's hop written out by hand: four timers, each with its own start and end.
struct PlainHop {
  engine::Transform* model;
  engine::Renderer* rend;
  int colour;
  bool moving, falling, scaling, settling, tinting, turning;
  float moveT, scaleT, tintT, turnT;
  Vec3 moveFrom, moveTo, scaleFrom, scaleTo;
  Color tintFrom, tintTo;
  Quat turnFrom, turnTo;
};

float OutQuad(float t) { return 1 - (1 - t) * (1 - t); }
float InQuad(float t) { return t * t; }

void StartPlainHop(PlainHop& h) {
  h.moving = h.scaling = h.tinting = h.turning = true;
  h.falling = h.settling = false;
  h.moveT = h.scaleT = h.tintT = h.turnT = 0;
  h.moveFrom = h.model->Position();
  h.moveTo = h.moveFrom + Vec3(0, 0.3f, 0);
  h.scaleFrom = h.model->LocalScale();
  h.scaleTo = Vec3(1);
  h.colour ^= 1;
  h.tintFrom = h.rend->GetMaterial(0).color;
  h.tintTo = kColors[static_cast<std::size_t>(h.colour)];
  h.turnFrom = h.model->LocalRotation();
  h.turnTo = engine::QuatFromEuler({0, 0, -180});
}

void StepPlainHop(PlainHop& h, float dt) {
  if (h.moving) {
    h.moveT += dt;
    if (h.moveT >= 0.2f) {
      h.model->SetPosition(h.moveTo);
      h.moving = !h.falling;
      if (!h.falling) {
        h.falling = true;
        h.moveT = -dt;  // like a tween made in a callback: it advances from the next frame
        h.moveFrom = h.model->Position();
        h.moveTo = h.moveFrom - Vec3(0, 0.3f, 0);
      }
    } else if (h.moveT > 0) {
      const float p = h.falling ? InQuad(h.moveT / 0.2f) : OutQuad(h.moveT / 0.2f);
      h.model->SetPosition(h.moveFrom + (h.moveTo - h.moveFrom) * p);
    }
  }
  if (h.scaling) {
    h.scaleT += dt;
    if (h.scaleT >= 0.2f) {
      h.model->SetLocalScale(h.scaleTo);
      h.scaling = !h.settling;
      if (!h.settling) {
        h.settling = true;
        h.scaleT = -dt;
        h.scaleFrom = h.model->LocalScale();
        h.scaleTo = Vec3(0.8f);
      }
    } else if (h.scaleT > 0) {
      const float p = h.settling ? InQuad(h.scaleT / 0.2f) : OutQuad(h.scaleT / 0.2f);
      h.model->SetLocalScale(h.scaleFrom + (h.scaleTo - h.scaleFrom) * p);
    }
  }
  if (h.tinting) {
    h.tintT += dt;
    if (h.tintT >= 0.4f) {
      h.rend->GetMaterial(0).color = h.tintTo;
      h.tinting = false;
    } else {
      h.rend->GetMaterial(0).color = engine::LerpUnclamped(h.tintFrom, h.tintTo, OutQuad(h.tintT / 0.4f));
    }
  }
  if (h.turning) {
    h.turnT += dt;
    if (h.turnT >= 0.4f) {
      h.model->SetLocalRotation(h.turnTo);
      h.turning = false;
      h.model->SetLocalRotation(engine::QuatIdentity());
      StartPlainHop(h);
      h.moveT = h.scaleT = h.tintT = h.turnT = -dt;
    } else {
      h.model->SetLocalRotation(engine::Slerp(h.turnFrom, h.turnTo, OutQuad(h.turnT / 0.4f)));
    }
  }
}

void BM_HopTweens5000Baseline(benchmark::State& state) {
  engine::Log::SetStderrEnabled(false);
  engine::Engine e;
  std::vector<Tile> tiles = MakeBoard(e);
  std::vector<PlainHop> hops(tiles.size());
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    hops[i].model = tiles[i].model;
    hops[i].rend = tiles[i].rend;
    hops[i].colour = 0;
    hops[i].moving = hops[i].scaling = hops[i].tinting = hops[i].turning = false;
  }
  for (int f = 0; f < kHopFrames; ++f) {
    for (std::size_t i = static_cast<std::size_t>(f); i < hops.size(); i += kHopFrames) StartPlainHop(hops[i]);
    for (PlainHop& h : hops) StepPlainHop(h, kFrame);
  }
  for (int f = 0; f < 4 * kHopFrames; ++f) {
    for (PlainHop& h : hops) StepPlainHop(h, kFrame);
  }

  std::size_t updates = 0;
  const std::size_t before = gAllocations;
  for (auto _ : state) {
    for (PlainHop& h : hops) {
      updates += static_cast<std::size_t>(h.moving) + h.scaling + h.tinting + h.turning;
      StepPlainHop(h, kFrame);
    }
  }
  const double allocs = static_cast<double>(gAllocations - before);
  state.counters["allocs_per_frame"] = allocs / static_cast<double>(state.iterations());
  state.counters["tweens_per_frame"] =
      static_cast<double>(updates) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<std::int64_t>(updates));
}
BENCHMARK(BM_HopTweens5000Baseline);

}  // namespace

BENCHMARK_MAIN();
