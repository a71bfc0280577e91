#include "engine/inspector/window_inspector.hpp"

#include <SDL2/SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <cfloat>

#include "engine/core/log.hpp"

namespace engine::inspector {

WindowInspector::WindowInspector(render::Window& window, Engine& engine, DataLoader& loader)
    : window_(window), panel_(engine, loader) {
  HOPFILL_ASSERT(window_.IsOpen(), "WindowInspector needs an open window: call Open() first");
  ImGuiContext* previous = ImGui::GetCurrentContext();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing written into the folder the game was started from
  io.LogFilename = nullptr;
  // A focused inspector window has the keyboard (arrows move through it) until the game's part of
  // the window is clicked again.
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  ImGui::StyleColorsDark();
  window_.MakeCurrent();
  ImGui_ImplSDL2_InitForOpenGL(window_.NativeWindow(), window_.GlContext());
  ImGui_ImplOpenGL3_Init("#version 330 core");
  if (previous) ImGui::SetCurrentContext(previous);
  window_.SetEventFilter([this](const SDL_Event& e) { return OnEvent(e); });
  window_.SetOverlay([this] { DrawOverlay(); });
  Log::Info("Inspector: F1 shows it");
}

WindowInspector::~WindowInspector() {
  window_.SetEventFilter({});
  window_.SetOverlay({});
  ImGui::SetCurrentContext(context_);
  if (window_.IsOpen()) window_.MakeCurrent();
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(context_);
}

bool WindowInspector::OnEvent(const SDL_Event& e) {
  if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F1) {
    if (!e.key.repeat) panel_.Toggle();
    return true;
  }
  // The pointer is followed while hidden too, so the first frame shown knows where it is.
  if (e.type == SDL_MOUSEMOTION) {
    mouseX_ = static_cast<float>(e.motion.x);
    mouseY_ = static_cast<float>(e.motion.y);
    mouseIn_ = true;
  } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_LEAVE) {
    mouseIn_ = false;
  } else if ((e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) &&
             e.button.button >= 1 && e.button.button <= 3) {
    // SDL numbers left, middle, right; ImGui left, right, middle.
    static constexpr int kImGuiButton[] = {0, 2, 1};
    const int b = kImGuiButton[e.button.button - 1];
    buttonDown_[b] = e.type == SDL_MOUSEBUTTONDOWN;
    if (buttonDown_[b]) buttonPressed_[b] = true;
    mouseX_ = static_cast<float>(e.button.x);
    mouseY_ = static_cast<float>(e.button.y);
    mouseIn_ = true;
  }
  if (!panel_.Visible()) return false;
  ImGui::SetCurrentContext(context_);
  ImGui_ImplSDL2_ProcessEvent(&e);
  const ImGuiIO& io = ImGui::GetIO();
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
      return io.WantCaptureKeyboard;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEWHEEL:
    case SDL_MOUSEMOTION:
      return io.WantCaptureMouse;
    default:
      return false;  // releases, window events, touches: the game's too
  }
}

void WindowInspector::DrawOverlay() {
  if (!panel_.Visible()) return;
  ImGui::SetCurrentContext(context_);
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = mouseIn_ ? ImVec2(mouseX_, mouseY_) : ImVec2(-FLT_MAX, -FLT_MAX);
  for (int b = 0; b < 3; ++b) {
    io.MouseDown[b] = buttonDown_[b] || buttonPressed_[b];  // a click within one frame counts
    buttonPressed_[b] = false;
  }
  ImGui::NewFrame();
  panel_.Draw();
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace engine::inspector
