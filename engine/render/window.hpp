#pragma once
// The game's window: an SDL2 window with an OpenGL 3.3 core context (through libepoxy), its live
// keyboard, mouse and touch input, and the last drawn frame.
//
// The loop, as the game runs it:
//
//   engine::render::Window window({"hopfill", 540, 960});
//   window.Open();                                   // throws WindowError when it cannot
//   engine::render::SceneRenderer renderer(window);  // destroy it before the window
//   engine::render::FramePacer pacer({window.VsyncActive(), double(window.RefreshRate()), 60});
//   engine.SetInputSource(std::make_unique<engine::render::LiveInput>(window));
//   while (!window.CloseRequested() && !engine.QuitRequested()) {
//     engine.Step(dt);           // LiveInput pumps the window's events at the frame's input step
//     renderer.Draw(engine);     // into the window's frame
//     window.Present();          // shows it; the frame stays readable for SaveScreenshot
//     std::this_thread::sleep_until(pacer.FrameEnded(FramePacer::Clock::now()));  // the cap
//   }
//   window.SaveScreenshot("last.png");
//
// Engine::Step starts a new input frame (clearing "went down" and "went up") before it polls its
// source, so events must reach the state through the source: LiveInput does that. PumpEvents()
// alone only collects events; PumpEvents(state) also applies them at once, for loops that do not
// run Engine::Step.
//
// The window opens no larger than the display's usable area (keeping its shape), and F11 toggles
// full screen. Everything happens on the thread that opened the window. With no display (no DISPLAY and no
// WAYLAND_DISPLAY, and SDL_VIDEODRIVER unset) the window opens on SDL's offscreen driver, so
// screenshots work on a machine without a screen.
//
// In the browser the frame is the canvas, and its own pixels follow the frame budget (Present
// times each frame): fewer while frames run long, back up to the device pixel ratio while they
// hold it, never fewer than one per CSS pixel. Width() and Height() are the canvas's pixels now.
// The interface has a transparent canvas of its own over it ("#ui", with its own WebGL context),
// always at every device pixel of the page: UiSize() is its size, the size the interface is laid
// out at and presses are given in. Without that canvas (or where the browser refuses its context)
// the interface is drawn into the frame, as on the desktop, and UiSize() is the frame's size.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/input/input_state.hpp"
#include "engine/io/texture.hpp"
#include "engine/render/dynamic_resolution.hpp"
#include "engine/render/input_translator.hpp"

struct SDL_Window;
union SDL_Event;

namespace engine::render {

/// The window or its GL context could not be made, or a screenshot could not be written.
class WindowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct WindowConfig {
  std::string title = "hopfill";
  int width = 540;   // window size in screen points; shrunk, keeping its shape, to what the
  int height = 960;  //   display can show (its usable area less the window's frame)
  bool resizable = true;  // = true
  bool vsync = true;      // = true; ignored where the driver cannot
  bool hidden = false;    // = false; a window nobody sees (tests, screenshot runs)
  float mouseXPerPixel = 0.1f;  // "Mouse X" axis units per pixel of horizontal mouse movement
};

/// The largest size of `width` x `height`'s shape that fits in `areaWidth` x `areaHeight` (the
/// size itself when it fits already; never below 1 x 1).
struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};
[[nodiscard]] Size FitInside(int width, int height, int areaWidth, int areaHeight);

class Window {
 public:
  explicit Window(WindowConfig config = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Opens the window and its GL context and makes the context current. Throws WindowError with
  /// SDL's reason when either cannot be made. Opening an open window does nothing.
  void Open();
  /// Closes the window and its context (the destructor does it too).
  void Close();
  [[nodiscard]] bool IsOpen() const { return window_ != nullptr; }

  /// Takes every waiting SDL event: window events (close, resize) take effect now, input events
  /// wait for ApplyInput.
  void PumpEvents();
  /// PumpEvents, then ApplyInput(state) at once.
  void PumpEvents(InputState& state);
  /// Applies the collected input events to `state` (keys, mouse, "Mouse X", touches, screen size).
  void ApplyInput(InputState& state);

  /// The user asked to close the window (its close button, or the system's quit).
  [[nodiscard]] bool CloseRequested() const { return closeRequested_; }
  void ClearCloseRequest() { closeRequested_ = false; }

  /// Resizes the window (in points); the next frame is drawn at the new drawable size.
  void SetSize(int width, int height);
  /// Fills the screen (the desktop's own resolution) or goes back to the window. F11 toggles it.
  void SetFullscreen(bool fullscreen);
  void ToggleFullscreen() { SetFullscreen(!IsFullscreen()); }
  [[nodiscard]] bool IsFullscreen() const { return fullscreen_; }
  /// The window's size in screen points.
  [[nodiscard]] Size WindowSize() const { return {windowWidth_, windowHeight_}; }
  /// Whether the driver accepted a swap interval of 1 (it may still not wait: see FramePacer).
  [[nodiscard]] bool VsyncActive() const { return vsyncActive_; }
  /// The refresh rate of the window's display in Hz, 0 when the driver does not say.
  [[nodiscard]] int RefreshRate() const;
  /// The drawable size in pixels (the frame's size).
  [[nodiscard]] int Width() const { return drawableWidth_; }
  [[nodiscard]] int Height() const { return drawableHeight_; }
  [[nodiscard]] const WindowConfig& Config() const { return config_; }
  /// The GL renderer's name ("llvmpipe ..."), for the log and for bug reports.
  [[nodiscard]] const std::string& GlRenderer() const { return glRenderer_; }
  /// Counts the contexts this window has made: GL objects of one context are not valid in the
  /// next, so a renderer checks it has not outlived the context it was made in.
  [[nodiscard]] int ContextGeneration() const { return contextGeneration_; }
  /// In the browser: the page's GPU process took the frame's context away (a phone does this to
  /// a page in the background). Nothing can be drawn until the browser gives it back, with none
  /// of its GL objects and a new ContextGeneration. Always false on the desktop.
  [[nodiscard]] bool FrameContextLost() const;

  /// Makes this window's context current (for making or deleting GL objects).
  void MakeCurrent();
  /// Makes the context current and binds the frame for drawing a new one (the renderer calls it).
  void BeginDraw();
  /// The GL framebuffer the frame is drawn into; it keeps the last frame until the next draw.
  /// In the browser it is 0, the canvas itself.
  [[nodiscard]] std::uint32_t FrameBuffer() const { return fbo_; }
  /// Shows the drawn frame on the screen.
  void Present();

  /// Whether the interface is drawn in a context and onto a canvas of its own (the browser's);
  /// false on the desktop, where it goes into the frame.
  [[nodiscard]] bool SeparateUi() const;
  /// The size in pixels the interface is laid out and drawn at, and the screen presses are given
  /// in (InputState's screen size): the frame's, or with SeparateUi the page's device pixels.
  [[nodiscard]] Size UiSize() const { return {uiWidth_, uiHeight_}; }
  /// Counts the interface's contexts (the frame's own without SeparateUi): a new one, or one the
  /// browser gives back after losing it, has none of the GL objects made in the one before.
  [[nodiscard]] int UiContextGeneration() const;
  /// Makes the interface's context current; false while the browser has it lost.
  bool MakeUiCurrent();
  /// Makes the interface's target current for drawing, after BeginDraw: with SeparateUi its
  /// context, its canvas sized to UiSize() and (with `clear`) cleared to transparent; else the
  /// frame as it is bound. False (nothing to draw into) while the interface's context is lost.
  /// EndUiDraw makes the frame's context current again.
  bool BeginUiDraw(bool clear = true);
  void EndUiDraw();
  /// With SeparateUi: the interface's canvas still shows the last interface drawn, at UiSize()
  /// (its pixels are kept between frames), so a frame that changes nothing need not draw it.
  [[nodiscard]] bool UiKept() const;

  /// An in-window tool (the inspector) sees every SDL event first; when `filter` returns true
  /// the event does not reach the game's input. One filter at a time; an empty one removes it.
  void SetEventFilter(std::function<bool(const SDL_Event&)> filter) { eventFilter_ = std::move(filter); }
  /// Drawn over each frame just before it is shown (so screenshots hold it too), with the frame's
  /// buffer bound and its viewport set. One at a time; an empty one removes it.
  void SetOverlay(std::function<void()> overlay) { overlay_ = std::move(overlay); }
  /// For libraries that drive SDL and GL themselves (the inspector's backends).
  [[nodiscard]] SDL_Window* NativeWindow() const { return window_; }
  [[nodiscard]] void* GlContext() const { return context_; }

  /// The last drawn frame, pixel (0, 0) bottom-left. Empty before anything was drawn. In the
  /// browser, read in the frame that drew it: the frame's canvas with the interface's over it, at
  /// UiSize().
  [[nodiscard]] Texture ReadFrame();
  /// Writes the last drawn frame as a PNG at `path` (whole or not at all). Throws WindowError
  /// naming the path when there is no frame or the file cannot be written.
  void SaveScreenshot(const std::string& path);

 private:
  void UpdateSize();
  void FitToDisplay();
  void EnsureFrameBuffer();
  void ReleaseFrameBuffer();
  void FollowFrameBudget();
  void ApplyCanvasSize();
  void MakeFrameContextCurrent();
  void OpenUiContext();
  void WatchFrameContext();
  void CloseUiContext();
  [[nodiscard]] Texture WithInterface(Texture frame);

  WindowConfig config_;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool videoInit_ = false;
  int contextGeneration_ = 0;
  bool closeRequested_ = false;
  bool frameDrawn_ = false;
  bool fullscreen_ = false;
  bool vsyncActive_ = false;
  int windowWidth_ = 0, windowHeight_ = 0;
  int drawableWidth_ = 0, drawableHeight_ = 0;
  int uiWidth_ = 0, uiHeight_ = 0;
  std::uint32_t fbo_ = 0, colorRb_ = 0, depthRb_ = 0;
  int fboWidth_ = 0, fboHeight_ = 0;
  std::string glRenderer_;
  std::vector<SDL_Event> pending_;
  InputTranslator translator_;
  std::function<bool(const SDL_Event&)> eventFilter_;
  std::function<void()> overlay_;
#ifdef __EMSCRIPTEN__
  // The browser's canvas: its pixels follow the frame budget (see FollowFrameBudget).
  DynamicResolution canvasResolution_;
  double lastPresentSeconds_ = -1;
  Size canvasTarget_{0, 0};  // the canvas's pixels for the next frame; 0 x 0 before the first
  // The interface's canvas and WebGL context (0: none), and the one SDL made for the frame: SDL
  // takes its own for current whatever the page made current since, so the switch back is ours.
  std::intptr_t uiContext_ = 0, frameContext_ = 0;
  int uiContextGeneration_ = 0;
  bool uiContextLost_ = false;
  bool frameContextLost_ = false;
  Size uiDrawn_{0, 0};  // the size the interface canvas holds a drawn interface at; 0 x 0: none
#endif
};

/// The window as the engine's input source: each frame it pumps the window's events and applies
/// them. Wrap it in the input recorder to record a live run.
class LiveInput : public InputSource {
 public:
  explicit LiveInput(Window& window) : window_(window) {}
  /// Returns false (the run stops) once the window was asked to close.
  bool Poll(std::int64_t frame, InputState& state) override;

 private:
  Window& window_;
};

}  // namespace engine::render
