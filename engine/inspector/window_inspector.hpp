#pragma once
// The inspector in the game's window: F1 shows and hides it. Its own ImGui context is fed the
// window's events through the window's event filter and drawn over each frame through the
// window's overlay, with Dear ImGui's SDL2 and OpenGL 3 backends.
//
// While the inspector has the keyboard (a text field or a focused widget wants it) key presses
// and typed text do not reach the game; while the pointer is over it, mouse buttons, wheel and
// motion do not either. Key releases always pass, so a key the game saw go down never sticks.
//
//   engine::render::SceneRenderer renderer(window);
//   engine::inspector::WindowInspector inspector(window, engine, loader);  // before the loop
#include <memory>

#include "engine/inspector/inspector.hpp"
#include "engine/render/window.hpp"

struct ImGuiContext;

namespace engine::inspector {

class WindowInspector {
 public:
  /// Needs an open window; destroy it before the window closes.
  WindowInspector(render::Window& window, Engine& engine, DataLoader& loader);
  ~WindowInspector();
  WindowInspector(const WindowInspector&) = delete;
  WindowInspector& operator=(const WindowInspector&) = delete;

  [[nodiscard]] Inspector& Panel() { return panel_; }

 private:
  bool OnEvent(const SDL_Event& e);
  void DrawOverlay();

  render::Window& window_;
  Inspector panel_;
  ImGuiContext* context_ = nullptr;
  // The pointer as the window's events tell it, the same the game sees. The SDL backend of this
  // ImGui version polls SDL's own state instead, which only a focused window has.
  float mouseX_ = -1, mouseY_ = -1;
  bool mouseIn_ = false;
  bool buttonDown_[3] = {false, false, false};
  bool buttonPressed_[3] = {false, false, false};  // went down since the last frame
};

}  // namespace engine::inspector
