#pragma once
// A hidden window on SDL's offscreen driver (or the display, when there is one) for tests that
// draw. A machine where no GL context can be made at all skips those tests, saying why.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <cstdio>
#include <string>

#include "engine/render/scene_renderer.hpp"
#include "engine/render/window.hpp"
#include "tests/common/test_world.hpp"

namespace render_test {

// Mesa's GL libraries are unloaded when the last window closes, and the memory they still own
// then looks leaked to the leak checker of sanitizer builds. Keeping them loaded for the whole
// run keeps that memory reachable. Libraries that are not there are simply not pinned.
inline void PinGlDriverLibraries() {
  static const bool pinned = [] {
    for (const char* lib : {"libEGL.so.1", "libEGL_mesa.so.0", "libGLdispatch.so.0",
                            "libglapi.so.0", "libgbm.so.1", "libGLX_mesa.so.0",
                            "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
      dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    }
    return true;
  }();
  (void)pinned;
}

inline std::unique_ptr<engine::render::Window> OpenTestWindow(int width, int height,
                                                              std::string& whyNot) {
  // Tests never need a visible window: draw offscreen unless the runner chose a driver.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  PinGlDriverLibraries();
  auto window = std::make_unique<engine::render::Window>(
      engine::render::WindowConfig{"hopfill test", width, height, false, false, true});
  try {
    window->Open();
  } catch (const engine::render::WindowError& e) {
    whyNot = e.what();
    return nullptr;
  }
  return window;
}

}  // namespace render_test

// Opens `window` (a unique_ptr<Window>) at the given size, or skips the test with the reason.
#define HOPFILL_OPEN_TEST_WINDOW(window, w, h)                                     \
  std::string window##_why;                                                        \
  auto window = render_test::OpenTestWindow((w), (h), window##_why);               \
  if (!window) GTEST_SKIP() << "No GL context can be made here: " << window##_why
