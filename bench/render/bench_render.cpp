// The board drawn in a hidden window (SDL's offscreen driver: Mesa's software renderer where there
// is no GPU), against plain GL in the same run:
//   BM_BoardDrawCalls/N: one frame (step and draw) of an N x N board of the shipped tile and player
//     templates with a wall on every seventh cell; `draw_calls` must not grow with N.
//   BM_Board100VsBoxProbe: each iteration times one whole frame of the 100 x 100 board (step, draw,
//     finish) and then the drawing alone of 10,000 instanced boxes in one draw call of a minimal
//     program of its own, same window, same view; `ratio` is board over probe. Goal: at most 1.2.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/renderer.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/data/data_loader.hpp"
#include "engine/io/texture.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/render/meshes.hpp"
#include "engine/render/scene_renderer.hpp"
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
    program_ = Link();
    uViewProjection_ = glGetUniformLocation(program_, "uViewProjection");
  }
  ~BoxProbe() {
    glDeleteProgram(program_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    glDeleteBuffers(1, &instances_);
    glDeleteVertexArrays(1, &vao_);
  }

  // The boxes of a side x side board, at its tiles' places and scale.
  void Fill(int side) {
    boxes_.clear();
    for (int x = 0; x < side; ++x) {
      for (int y = 0; y < side; ++y) {
        Box b{};
        const glm::mat4 m = glm::scale(glm::translate(glm::mat4(1), glm::vec3(x, 0, y)),
                                       glm::vec3(0.8f, 0.08f, 0.8f));
        std::copy_n(glm::value_ptr(m), 16, b.model);
        b.color[0] = b.color[1] = b.color[2] = 0.9f;
        b.color[3] = 1;
        boxes_.push_back(b);
      }
    }
  }

  void Draw(engine::render::Window& window, const glm::mat4& viewProjection) {
    window.BeginDraw();
    glClearColor(0.19f, 0.3f, 0.47f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glUseProgram(program_);
    glUniformMatrix4fv(uViewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(boxes_.size() * sizeof(Box)), boxes_.data(),
                 GL_STREAM_DRAW);
    glDrawElementsInstanced(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(boxes_.size()));
    glFinish();
  }

 private:
  struct Box {
    float model[16];
    float color[4];
  };
  static GLuint Compile(GLenum kind, const char* text) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    return s;
  }
  static GLuint Link() {
    const GLuint vs = Compile(GL_VERTEX_SHADER, R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  gl_Position = uViewProjection * model * vec4(aPosition, 1.0);
  float light = max(dot(normalize(mat3(model) * aNormal), vec3(0.3, 0.8, 0.5)), 0.0);
  vColor = vec4(aColor.rgb * (0.5 + 0.5 * light), aColor.a);
})");
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; })");
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    return p;
  }

  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, instances_ = 0, program_ = 0;
  GLint uViewProjection_ = -1;
  GLsizei indexCount_ = 0;
  std::vector<Box> boxes_;
};

void BM_Board100VsBoxProbe(benchmark::State& state) {
  constexpr int kSide = 100;
  engine::render::Window& window = TheWindow();
  engine::render::SceneRenderer renderer(window);
  BoardScene scene(kSide);
  BoxProbe probe;
  probe.Fill(kSide);
  using Clock = std::chrono::steady_clock;
  double boardSeconds = 0, probeSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    scene.engine.Step(1.0 / 60.0);
    renderer.Draw(scene.engine);
    glFinish();
    const auto t1 = Clock::now();
    const engine::render::View view = engine::render::MakeView(
        engine::Camera::Main(), window.Width(), window.Height(), engine::Vec3(1), engine::Vec3(-1));
    const auto t2 = Clock::now();
    probe.Draw(window, view.projection * view.view);
    const auto t3 = Clock::now();
    boardSeconds += std::chrono::duration<double>(t1 - t0).count();
    probeSeconds += std::chrono::duration<double>(t3 - t2).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["board_ms"] = boardSeconds / n * 1e3;
  state.counters["probe_ms"] = probeSeconds / n * 1e3;
  state.counters["ratio"] = probeSeconds > 0 ? boardSeconds / probeSeconds : 0;
  state.counters["draw_calls"] = renderer.LastStats().drawCalls;
}
BENCHMARK(BM_Board100VsBoxProbe)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
