#include "engine/render/frame_loop.hpp"

#include <memory>
#include <utility>

#include "engine/core/engine.hpp"
#include "engine/render/scene_renderer.hpp"
#include "engine/render/window.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine::render {

bool PresentFrame(Engine& engine, SceneRenderer& renderer, Window& window) {
  if (!engine.ActiveSceneStarted()) return false;
  renderer.Draw(engine);
  window.Present();
  return true;
}

#ifdef __EMSCRIPTEN__
namespace {

struct Loop {
  std::function<bool()> frame;
  std::function<void()> done;
};

void OneFrame(void* arg) {
  auto* loop = static_cast<Loop*>(arg);
  if (loop->frame()) return;
  emscripten_cancel_main_loop();
  const std::unique_ptr<Loop> owned(loop);
  owned->done();
}

}  // namespace

void RunFrameLoop(std::function<bool()> frame, std::function<void()> done) {
  // Zero frames per second asks for the animation-frame callback; no simulated infinite loop,
  // so main() returns and the page keeps the runtime alive for the callbacks.
  emscripten_set_main_loop_arg(OneFrame, new Loop{std::move(frame), std::move(done)}, 0, 0);
}
#else
void RunFrameLoop(std::function<bool()> frame, std::function<void()> done) {
  while (frame()) {
  }
  done();
}
#endif

}  // namespace engine::render
