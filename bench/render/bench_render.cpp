// The board drawn in a hidden window (SDL's offscreen driver: Mesa's software renderer where there
// is no GPU), against plain GL in the same run:
//   BM_BoardDrawCalls/N: one frame (step and draw) of an N x N board of the shipped tile and player
//     templates with a wall on every seventh cell; `draw_calls` must not grow with N.
//   BM_BoardVsBoxProbe/N: each iteration times one whole frame of the N x N board (step, draw,
//     finish) and then one frame of the same boxes (every renderer the board draws, as a box of its
//     mesh's size, in its colour) drawn by a minimal program of its own in one draw call, same
//     window, same view, its instance buffer filled from its boxes every frame as a renderer
//     fills it. Both are warmed first. `board_ms` and `probe_ms` are the medians over the
//     iterations (`step_ms` the engine's step alone, inside `board_ms`), `ratio` the median of
//     each board frame over the probe frame drawn right after it (goal: at most 1.1 at 100, 1.2
//     at 1024), `ratio_of_medians` board_ms / probe_ms, and `probe_spread` the probe's
//     interquartile range over its median (run with --benchmark_repetitions to see it hold from
//     one repetition to the next).
// llvmpipe draws with LP_NUM_THREADS threads (4 here unless set): on a machine shared with other
// work, a thread per core makes every frame wait for the slowest of them.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/draw_list.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/renderer.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/data/data_loader.hpp"
#include "engine/io/texture.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/render/meshes.hpp"
#include "engine/render/scene_renderer.hpp"
#include "engine/render/shader.hpp"
#include "engine/render/window.hpp"
#include "game/board/board_camera.hpp"
#include "game/board/map_generation.hpp"
#include "game/board/tile_manager.hpp"
#include "game/game_types.hpp"

#ifndef HOPFILL_SOURCE_DATA
#error "bench/CMakeLists.txt tells this benchmark where the data folder is"
#endif

namespace {

constexpr int kWidth = 540, kHeight = 960;

engine::render::Window& TheWindow() {
  static std::unique_ptr<engine::render::Window> window = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "4", 0);
    auto w = std::make_unique<engine::render::Window>(
        engine::render::WindowConfig{"hopfill bench", kWidth, kHeight, false, false, true});
    w->Open();
    return w;
  }();
  return *window;
}

// A board as a game scene has it: registry, builder with the shipped templates and palette, a
// camera that frames it.
struct BoardScene {
  engine::TypeRegistry registry;
  engine::Engine engine;
  std::unique_ptr<engine::DataLoader> loader;

  explicit BoardScene(int side) {
    engine::Log::SetStderrEnabled(false);
    hopfill::RegisterGameTypes(registry);
    loader = std::make_unique<engine::DataLoader>(engine, registry, HOPFILL_SOURCE_DATA);
    engine::SceneObject& cam = engine.CreateObject("Main Camera");
    cam.Transform().SetEulerAngles(engine::Vec3(62, 0, 0));
    cam.AddComponent<engine::Camera>();
    cam.AddComponent<hopfill::BoardCamera>();
    engine::SceneObject& board = engine.CreateObject("Board");
    board.AddComponent<hopfill::TileManager>();
    auto& b = board.AddComponent<hopfill::MapGeneration>();
    b.width = b.height = side;
    std::vector<engine::Color> pixels(static_cast<std::size_t>(side) * side, engine::Color::White());
    for (std::size_t i = 0; i < pixels.size(); i += 7) pixels[i] = engine::Color::Black();
    pixels[1] = engine::Color::Red();
    b.mapTexture = std::make_shared<engine::Texture>(side, side, std::move(pixels));
    b.colors = {{0.93f, 0.93f, 0.9f, 1}, {0.18f, 0.18f, 0.22f, 1}, {0.9f, 0.3f, 0.3f, 1},
                {0.25f, 0.45f, 0.95f, 1}, {0.3f, 0.8f, 0.4f, 1},  {0.98f, 0.8f, 0.2f, 1}};
    b.tileObjectTemplate = loader->LoadTemplate("prefabs/tile.json");
    b.playerObject = loader->LoadTemplate("prefabs/player.json");
    engine.Input().SetScreenSize(kWidth, kHeight);
    engine.Step(1.0 / 60.0);
  }
  ~BoardScene() { engine::Log::SetStderrEnabled(true); }
};

void BM_BoardDrawCalls(benchmark::State& state) {
  engine::render::Window& window = TheWindow();
  engine::render::SceneRenderer renderer(window);
  BoardScene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    scene.engine.Step(1.0 / 60.0);
    renderer.Draw(scene.engine);
    glFinish();
  }
  state.counters["draw_calls"] = renderer.LastStats().drawCalls;
  state.counters["mesh_draws"] = renderer.LastStats().meshDraws;
  state.counters["instances"] = renderer.LastStats().instances;
}
BENCHMARK(BM_BoardDrawCalls)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

// 10,000 lit boxes, instanced, with nothing of the engine: the least the drawing can cost.
class BoxProbe {
 public:
  BoxProbe() {
    const engine::render::MeshData cube = engine::render::BuildMesh("cube");
    indexCount_ = static_cast<GLsizei>(cube.indices.size());
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(cube.vertices.size() * sizeof(cube.vertices[0])),
                 cube.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(cube.vertices[0]), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(cube.vertices[0]),
                          reinterpret_cast<void*>(sizeof(engine::Vec3)));
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(cube.indices.size() * 4),
                 cube.indices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &instances_);
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    for (GLuint i = 0; i < 5; ++i) {
      glEnableVertexAttribArray(2 + i);
      glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Box),
                            reinterpret_cast<void*>(std::size_t{i} * 16));
      glVertexAttribDivisor(2 + i, 1);
    }
    // The renderer's own mesh program: the floor is the same work on the GPU, without the
    // engine's on the CPU.
    program_ = engine::render::LinkProgram(engine::render::kMeshVertexShader,
                                           engine::render::kMeshFragmentShader);
    uViewProjection_ = glGetUniformLocation(program_, "uViewProjection");
    uLit_ = glGetUniformLocation(program_, "uLit");
    uLightDirection_ = glGetUniformLocation(program_, "uLightDirection");
  }
  ~BoxProbe() {
    glDeleteProgram(program_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    glDeleteBuffers(1, &instances_);
    glDeleteVertexArrays(1, &vao_);
  }

  // The boxes the board draws, at their places and sizes and in their colours: every drawn
  // renderer as a box of its mesh's extent (a tile is a flat box, any other mesh a unit cube).
  void Fill(engine::Engine& engine) {
    boxes_.clear();
    engine.Drawn().ForEachDrawnRenderer([this](const engine::DrawList::Item& item) {
      Box b{};
      const bool tile = engine::Renderer::MeshName(item.mesh) == "tile";
      const glm::vec3 extent = tile ? glm::vec3(1, 0.1f, 1) : glm::vec3(1);
      const glm::mat4 m = glm::scale(item.world, extent);
      std::copy_n(glm::value_ptr(m), 16, b.model);
      const engine::Material* mat = item.material;
      const engine::Color c = mat ? mat->color : engine::Color::White();
      b.color[0] = c.r;
      b.color[1] = c.g;
      b.color[2] = c.b;
      b.color[3] = c.a;
      boxes_.push_back(b);
    });
  }

  void Draw(engine::render::Window& window, const glm::mat4& viewProjection) {
    window.BeginDraw();
    glClearColor(0.19f, 0.3f, 0.47f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glUseProgram(program_);
    glUniformMatrix4fv(uViewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform1i(uLit_, 1);
    glUniform3f(uLightDirection_, -0.3f, -0.8f, -0.5f);
    glBindVertexArray(vao_);
    // Written out every frame from the boxes' matrices and colours, as a renderer writes its
    // instances, into a buffer kept from frame to frame.
    upload_.clear();
    for (const Box& b : boxes_) {
      Box& out = upload_.emplace_back();
      std::memcpy(out.model, b.model, sizeof out.model);
      std::memcpy(out.color, b.color, sizeof out.color);
    }
    benchmark::ClobberMemory();
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(upload_.size() * sizeof(Box)), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(upload_.size() * sizeof(Box)),
                    upload_.data());
    glDrawElementsInstanced(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(boxes_.size()));
    glFinish();
  }

 private:
  struct Box {
    float model[16];
    float color[4];
  };
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, instances_ = 0, program_ = 0;
  GLint uViewProjection_ = -1, uLit_ = -1, uLightDirection_ = -1;
  GLsizei indexCount_ = 0;
  std::vector<Box> boxes_;
  std::vector<Box> upload_;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double Quartile(std::vector<double> v, int q) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() * static_cast<std::size_t>(q) / 4];
}

void BM_BoardVsBoxProbe(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  engine::render::Window& window = TheWindow();
  engine::render::SceneRenderer renderer(window);
  BoardScene scene(side);
  BoxProbe probe;
  probe.Fill(scene.engine);
  using Clock = std::chrono::steady_clock;
  auto probeView = [&] {
    const engine::render::View view = engine::render::MakeView(
        engine::Camera::Main(), window.Width(), window.Height(), engine::Vec3(1), engine::Vec3(-1));
    return view.projection * view.view;
  };
  const glm::mat4 viewProjection = probeView();
  // Warm: the first frames fill the caches, the driver's buffers and the pages behind them.
  for (int i = 0; i < 3; ++i) {
    scene.engine.Step(1.0 / 60.0);
    renderer.Draw(scene.engine);
    glFinish();
    probe.Draw(window, viewProjection);
  }
  std::vector<double> board, boxes, steps, ratios;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    scene.engine.Step(1.0 / 60.0);
    steps.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    renderer.Draw(scene.engine);
    glFinish();
    const auto t1 = Clock::now();
    probe.Draw(window, viewProjection);
    const auto t2 = Clock::now();
    board.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    boxes.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    ratios.push_back(board.back() / std::max(1e-9, boxes.back()));
  }
  const double boardMs = Median(board), probeMs = Median(boxes);
  state.counters["board_ms"] = boardMs;
  state.counters["probe_ms"] = probeMs;
  state.counters["step_ms"] = Median(steps);
  // Each frame against the probe's frame right after it: the machine's other work comes and goes
  // over seconds, and a pair of frames mostly sees the same of it.
  state.counters["ratio"] = Median(ratios);
  state.counters["ratio_of_medians"] = probeMs > 0 ? boardMs / probeMs : 0;
  state.counters["probe_spread"] =
      probeMs > 0 ? (Quartile(boxes, 3) - Quartile(boxes, 1)) / probeMs : 0;
  state.counters["draw_calls"] = renderer.LastStats().drawCalls;
}
BENCHMARK(BM_BoardVsBoxProbe)->Arg(100)->MinTime(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardVsBoxProbe)->Arg(1024)->Iterations(12)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
