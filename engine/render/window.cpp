#include "engine/render/window.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/io/png.hpp"
#include "engine/render/gl.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#endif

namespace engine::render {
namespace {

// Events kept for a frame that never comes (a loop that pumps but never applies) are capped,
// oldest first, so memory cannot grow without bound.
constexpr std::size_t kMaxPendingEvents = 8192;

#ifdef __EMSCRIPTEN__
constexpr bool kBrowser = true;
constexpr const char* kCanvas = "#canvas";
constexpr const char* kUiCanvas = "#ui";
#else
constexpr bool kBrowser = false;
#endif

bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

bool OffscreenDriver() {
  const char* d = SDL_GetCurrentVideoDriver();
  return d && std::string_view(d) == "offscreen";
}

}  // namespace

Size FitInside(int width, int height, int areaWidth, int areaHeight) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (areaWidth <= 0 || areaHeight <= 0 || (width <= areaWidth && height <= areaHeight)) {
    return {width, height};
  }
  const double scale = std::min(double(areaWidth) / width, double(areaHeight) / height);
  return {std::max(1, static_cast<int>(width * scale)), std::max(1, static_cast<int>(height * scale))};
}

Window::Window(WindowConfig config) : config_(std::move(config)) {
  translator_.SetMouseXPerPixel(config_.mouseXPerPixel);
}

Window::~Window() { Close(); }

void Window::Open() {
  if (window_) return;
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  // The browser always has its canvas.
  if (!kBrowser && !(driver && *driver) && !HasDisplay()) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    Log::Info("No display: the window opens offscreen");
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    throw WindowError(std::string("Cannot start SDL video: ") + SDL_GetError());
  }
  videoInit_ = true;

#ifdef __EMSCRIPTEN__
  // ES 3.0 is WebGL 2.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (config_.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= config_.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  const int w = config_.width > 0 ? config_.width : 540;
  const int h = config_.height > 0 ? config_.height : 960;
  window_ = SDL_CreateWindow(config_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                             SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!window_) {
    const std::string reason = SDL_GetError();
    Close();
    throw WindowError("Cannot open the window: " + reason);
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    const std::string reason = SDL_GetError();
    Close();
    throw WindowError("Cannot make an OpenGL 3.3 core context: " + reason);
  }
  ++contextGeneration_;
  SDL_GL_MakeCurrent(window_, context_);
#ifdef __EMSCRIPTEN__
  frameContext_ = emscripten_webgl_get_current_context();
#endif
#ifndef __EMSCRIPTEN__
  if (epoxy_gl_version() < 33) {
    const int v = epoxy_gl_version();
    Close();
    throw WindowError("OpenGL 3.3 is needed, the driver gives " + std::to_string(v / 10) + "." +
                      std::to_string(v % 10));
  }
#endif
  vsyncActive_ = config_.vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (!config_.vsync) SDL_GL_SetSwapInterval(0);
  if (config_.vsync && !vsyncActive_) {
    Log::Info("Vsync is not available: frames are held to a cap instead");
  }
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  glRenderer_ = renderer ? renderer : "unknown";
  closeRequested_ = false;
  frameDrawn_ = false;
  fullscreen_ = false;
  WatchFrameContext();
  OpenUiContext();
  FitToDisplay();
  UpdateSize();
}

// A window taller than the screen hides its bottom (and the board with it) on a laptop: shrink
// it, keeping the phone's shape, into the display's usable area less the window's frame. The
// offscreen driver's display is made up, so a window there keeps the size asked for.
void Window::FitToDisplay() {
  if (!window_ || OffscreenDriver()) return;
  int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0) display = 0;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) {
    top = left = bottom = right = 0;
  }
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const Size fit = FitInside(w, h, usable.w - left - right, usable.h - top - bottom);
  if (fit.width == w && fit.height == h) return;
  SDL_SetWindowSize(window_, fit.width, fit.height);
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                        SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  Log::Info("The window is {} x {}: {} x {} does not fit the display's {} x {}", fit.width,
            fit.height, w, h, usable.w, usable.h);
}

void Window::SetFullscreen(bool fullscreen) {
  if (!window_ || fullscreen == fullscreen_) return;
  if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warning("Cannot {} full screen: {}", fullscreen ? "go" : "leave", SDL_GetError());
    return;
  }
  fullscreen_ = fullscreen;
  UpdateSize();
}

int Window::RefreshRate() const {
  if (!window_) return 0;
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

void Window::Close() {
  if (context_) {
    MakeFrameContextCurrent();
    ReleaseFrameBuffer();
    CloseUiContext();
#ifdef __EMSCRIPTEN__
    emscripten_set_webglcontextlost_callback(kCanvas, nullptr, EM_FALSE, nullptr);
    emscripten_set_webglcontextrestored_callback(kCanvas, nullptr, EM_FALSE, nullptr);
#endif
    SDL_GL_DeleteContext(context_);
    context_ = nullptr;
  }
  if (window_) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  if (videoInit_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoInit_ = false;
  }
  pending_.clear();
  frameDrawn_ = false;
}

void Window::UpdateSize() {
  if (!window_) return;
  SDL_GetWindowSize(window_, &windowWidth_, &windowHeight_);
#ifdef __EMSCRIPTEN__
  // SDL works the drawable size out from the page's pixel ratio; the frame is the canvas's own
  // pixels, which follow the frame budget.
  emscripten_get_canvas_element_size(kCanvas, &drawableWidth_, &drawableHeight_);
#else
  SDL_GL_GetDrawableSize(window_, &drawableWidth_, &drawableHeight_);
#endif
  if (drawableWidth_ <= 0 || drawableHeight_ <= 0) {
    drawableWidth_ = windowWidth_;
    drawableHeight_ = windowHeight_;
  }
  uiWidth_ = drawableWidth_;
  uiHeight_ = drawableHeight_;
#ifdef __EMSCRIPTEN__
  if (uiContext_) {
    // Every device pixel, rounded as the frame's canvas is at its full share.
    const double ratio = emscripten_get_device_pixel_ratio();
    uiWidth_ = std::max(1, static_cast<int>(std::lround(windowWidth_ * ratio)));
    uiHeight_ = std::max(1, static_cast<int>(std::lround(windowHeight_ * ratio)));
  }
#endif
  translator_.SetSizes(windowWidth_, windowHeight_, uiWidth_, uiHeight_);
}

void Window::SetSize(int width, int height) {
  if (!window_ || width <= 0 || height <= 0) return;
  SDL_SetWindowSize(window_, width, height);
  UpdateSize();
}

void Window::PumpEvents() {
  if (!window_) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (eventFilter_ && eventFilter_(e)) continue;
    if (e.type == SDL_QUIT) {
      closeRequested_ = true;
    } else if (e.type == SDL_WINDOWEVENT) {
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested_ = true;
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          e.window.event == SDL_WINDOWEVENT_RESIZED) {
        UpdateSize();
      }
    } else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
      ToggleFullscreen();
    }
    if (InputTranslator::IsInputEvent(e)) {
      if (pending_.size() >= kMaxPendingEvents) pending_.erase(pending_.begin());
      pending_.push_back(e);
    }
  }
}

void Window::PumpEvents(InputState& state) {
  PumpEvents();
  ApplyInput(state);
}

void Window::ApplyInput(InputState& state) {
  translator_.StartFrame(state);
  for (const SDL_Event& e : pending_) translator_.Apply(e, state);
  pending_.clear();
}

void Window::EnsureFrameBuffer() {
  if (kBrowser) {
    // The canvas is the frame: a frame of its own would cost a copy of every pixel a frame,
    // which at a phone's pixel ratio of 3 is most of what a slow GPU can do in one.
    fboWidth_ = std::max(1, drawableWidth_);
    fboHeight_ = std::max(1, drawableHeight_);
    return;
  }
  if (fbo_ && fboWidth_ == drawableWidth_ && fboHeight_ == drawableHeight_) return;
  ReleaseFrameBuffer();
  const int w = std::max(1, drawableWidth_), h = std::max(1, drawableHeight_);
  glGenFramebuffers(1, &fbo_);
  glGenRenderbuffers(1, &colorRb_);
  glGenRenderbuffers(1, &depthRb_);
  glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                            depthRb_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    ReleaseFrameBuffer();
    throw WindowError("The driver refused the frame's buffers");
  }
  fboWidth_ = w;
  fboHeight_ = h;
  frameDrawn_ = false;
}

void Window::ReleaseFrameBuffer() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (colorRb_) glDeleteRenderbuffers(1, &colorRb_);
  if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
  fbo_ = colorRb_ = depthRb_ = 0;
  fboWidth_ = fboHeight_ = 0;
}

void Window::MakeCurrent() {
  HOPFILL_ASSERT(window_, "MakeCurrent() needs an open window: call Open() first");
  MakeFrameContextCurrent();
}

void Window::MakeFrameContextCurrent() {
  SDL_GL_MakeCurrent(window_, context_);
#ifdef __EMSCRIPTEN__
  // SDL skips the switch when it thinks its context is current still.
  if (frameContext_ && emscripten_webgl_get_current_context() != frameContext_) {
    emscripten_webgl_make_context_current(frameContext_);
  }
#endif
}

void Window::BeginDraw() {
  HOPFILL_ASSERT(window_, "BeginDraw() needs an open window: call Open() first");
  MakeFrameContextCurrent();
  ApplyCanvasSize();
#ifdef __EMSCRIPTEN__
  // The page's pixel ratio changes with its zoom and its screen, with no resize.
  UpdateSize();
#endif
  EnsureFrameBuffer();
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, fboWidth_, fboHeight_);
  frameDrawn_ = true;
}

void Window::Present() {
  if (!window_) return;
  MakeFrameContextCurrent();
  if ((fbo_ || kBrowser) && frameDrawn_ && overlay_) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, fboWidth_, fboHeight_);
    overlay_();
  }
  if (fbo_ && frameDrawn_) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, fboWidth_, fboHeight_, 0, 0, drawableWidth_, drawableHeight_,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  SDL_GL_SwapWindow(window_);
  FollowFrameBudget();
}

// A phone at a pixel ratio of 3 has nine canvas pixels per layout pixel, and a slow GPU spends
// its frame filling them and the browser compositing them. The canvas's own pixels (its width
// and height, not its size on the page) follow the frame budget instead: fewer while frames run
// long, more while they hold it, never fewer than one per layout pixel. The browser scales the
// canvas onto the page as it composites it, which costs next to nothing; a scene target of the
// game's own scaled up by a pass over the frame cost more than the pixels it saved.
void Window::FollowFrameBudget() {
#ifdef __EMSCRIPTEN__
  const double now = emscripten_get_now() / 1000;
  const double seconds = lastPresentSeconds_ < 0 ? 0 : now - lastPresentSeconds_;
  lastPresentSeconds_ = now;
  const double ratio = emscripten_get_device_pixel_ratio();
  const float scale = canvasResolution_.FrameTook(seconds, static_cast<float>(ratio));
  canvasTarget_ = {std::max(1, static_cast<int>(std::lround(windowWidth_ * ratio * scale))),
                   std::max(1, static_cast<int>(std::lround(windowHeight_ * ratio * scale)))};
#endif
}

// A canvas given a new size is cleared at once: resized after its frame was drawn, it would show
// an empty frame (and a pixel read in that frame would see none), so it is resized just before
// the next frame is drawn. SDL sets its own size again on a page resize; this follows it.
void Window::ApplyCanvasSize() {
#ifdef __EMSCRIPTEN__
  if (canvasTarget_.width <= 0) return;
  int canvasWidth = 0, canvasHeight = 0;
  emscripten_get_canvas_element_size(kCanvas, &canvasWidth, &canvasHeight);
  if (canvasWidth == canvasTarget_.width && canvasHeight == canvasTarget_.height) return;
  // BeginDraw reads the sizes again right after this.
  emscripten_set_canvas_element_size(kCanvas, canvasTarget_.width, canvasTarget_.height);
#endif
}

bool Window::SeparateUi() const {
#ifdef __EMSCRIPTEN__
  return uiContext_ != 0;
#else
  return false;
#endif
}

int Window::UiContextGeneration() const {
#ifdef __EMSCRIPTEN__
  if (uiContext_) return uiContextGeneration_;
#endif
  return contextGeneration_;
}

bool Window::MakeUiCurrent() {
  if (!window_) return false;
#ifdef __EMSCRIPTEN__
  if (uiContext_) {
    return !uiContextLost_ &&
           emscripten_webgl_make_context_current(uiContext_) == EMSCRIPTEN_RESULT_SUCCESS;
  }
#endif
  MakeFrameContextCurrent();
  return true;
}

bool Window::BeginUiDraw([[maybe_unused]] bool clear) {
  HOPFILL_ASSERT(window_, "BeginUiDraw() needs an open window: call Open() first");
#ifdef __EMSCRIPTEN__
  if (uiContext_) {
    if (!MakeUiCurrent()) return false;
    int w = 0, h = 0;
    emscripten_get_canvas_element_size(kUiCanvas, &w, &h);
    if (w != uiWidth_ || h != uiHeight_) {
      emscripten_set_canvas_element_size(kUiCanvas, uiWidth_, uiHeight_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, uiWidth_, uiHeight_);
    if (clear) {
      glClearColor(0, 0, 0, 0);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    uiDrawn_ = {uiWidth_, uiHeight_};
    return true;
  }
#endif
  return frameDrawn_;
}

bool Window::UiKept() const {
#ifdef __EMSCRIPTEN__
  return uiContext_ && !uiContextLost_ && uiDrawn_ == Size{uiWidth_, uiHeight_};
#else
  return false;
#endif
}

void Window::EndUiDraw() {
  if (SeparateUi()) MakeCurrent();
}

// The interface's canvas lies over the frame's, the same size on the page, and is drawn at every
// device pixel whatever the frame's share: text stays as sharp as the screen can show while the
// board follows the frame budget. Its context is the browser's own (SDL makes one per window); a
// page without the canvas, or a browser refusing a second context, gets the interface drawn
// into the frame instead.
void Window::OpenUiContext() {
#ifdef __EMSCRIPTEN__
  EmscriptenWebGLContextAttributes a;
  emscripten_webgl_init_context_attributes(&a);
  a.alpha = EM_TRUE;
  a.premultipliedAlpha = EM_TRUE;
  a.depth = EM_FALSE;
  a.stencil = EM_FALSE;
  a.antialias = EM_FALSE;
  // Kept from frame to frame: a frame that changes nothing in the interface does not draw it.
  a.preserveDrawingBuffer = EM_TRUE;
  a.majorVersion = 2;
  a.minorVersion = 0;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kUiCanvas, &a);
  if (context <= 0) {
    Log::Warning("The interface is drawn into the game's canvas: no WebGL 2 context for {} ({})",
                 kUiCanvas, static_cast<int>(context));
    return;
  }
  uiContext_ = context;
  uiContextLost_ = false;
  ++uiContextGeneration_;
  // A lost context is given back with none of its objects: the renderer sees the new generation
  // and makes them again. Until then the interface is not drawn.
  emscripten_set_webglcontextlost_callback(
      kUiCanvas, this, EM_FALSE, [](int, const void*, void* self) -> EM_BOOL {
        static_cast<Window*>(self)->uiContextLost_ = true;
        return EM_TRUE;
      });
  emscripten_set_webglcontextrestored_callback(
      kUiCanvas, this, EM_FALSE, [](int, const void*, void* self) -> EM_BOOL {
        auto* w = static_cast<Window*>(self);
        w->uiContextLost_ = false;
        w->uiDrawn_ = Size();  // no braces: this is a macro's argument
        ++w->uiContextGeneration_;
        return EM_TRUE;
      });
#endif
}

bool Window::FrameContextLost() const {
#ifdef __EMSCRIPTEN__
  return frameContextLost_;
#else
  return false;
#endif
}

// The page lets a lost context be given back (it cancels the loss's default); the one given back
// is a new generation, so the renderer made in the lost one is made again.
void Window::WatchFrameContext() {
#ifdef __EMSCRIPTEN__
  frameContextLost_ = false;
  emscripten_set_webglcontextlost_callback(
      kCanvas, this, EM_FALSE, [](int, const void*, void* self) -> EM_BOOL {
        static_cast<Window*>(self)->frameContextLost_ = true;
        return EM_TRUE;
      });
  emscripten_set_webglcontextrestored_callback(
      kCanvas, this, EM_FALSE, [](int, const void*, void* self) -> EM_BOOL {
        auto* w = static_cast<Window*>(self);
        w->frameContextLost_ = false;
        w->frameDrawn_ = false;
        ++w->contextGeneration_;
        return EM_TRUE;
      });
#endif
}

void Window::CloseUiContext() {
#ifdef __EMSCRIPTEN__
  if (!uiContext_) return;
  emscripten_set_webglcontextlost_callback(kUiCanvas, nullptr, EM_FALSE, nullptr);
  emscripten_set_webglcontextrestored_callback(kUiCanvas, nullptr, EM_FALSE, nullptr);
  emscripten_webgl_destroy_context(uiContext_);
  uiContext_ = 0;
  uiDrawn_ = {0, 0};
  MakeFrameContextCurrent();
#endif
}

// In the browser the player sees the interface's canvas over the frame's, scaled up to the same
// box: the frame read is both, at the interface's size. The interface's canvas keeps its pixels,
// so it reads as shown whenever it is read.
Texture Window::WithInterface(Texture frame) {
#ifdef __EMSCRIPTEN__
  const int w = uiDrawn_.width, h = uiDrawn_.height;
  if (w <= 0 || h <= 0 || frame.Width() == 0 || !MakeUiCurrent()) return frame;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w) * h * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
  MakeFrameContextCurrent();
  std::vector<Color> pixels(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Color under = frame.GetPixel(std::min(frame.Width() - 1, x * frame.Width() / w),
                                         std::min(frame.Height() - 1, y * frame.Height() / h));
      const std::size_t i = static_cast<std::size_t>(y) * w + x;
      // The interface's colours are premultiplied by its alpha.
      const float cover = 1 - bytes[i * 4 + 3] / 255.0f;
      pixels[i] = {bytes[i * 4] / 255.0f + under.r * cover, bytes[i * 4 + 1] / 255.0f + under.g * cover,
                   bytes[i * 4 + 2] / 255.0f + under.b * cover, 1.0f};
    }
  }
  return Texture(w, h, std::move(pixels));
#else
  return frame;
#endif
}

Texture Window::ReadFrame() {
  if (!window_ || !(fbo_ || kBrowser) || !frameDrawn_) return {};
  MakeFrameContextCurrent();
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(fboWidth_) * fboHeight_ * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, fboWidth_, fboHeight_, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL rows run bottom to top, as the texture's do.
  std::vector<Color> pixels(static_cast<std::size_t>(fboWidth_) * fboHeight_);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = {bytes[i * 4] / 255.0f, bytes[i * 4 + 1] / 255.0f, bytes[i * 4 + 2] / 255.0f,
                 1.0f};
  }
  return WithInterface(Texture(fboWidth_, fboHeight_, std::move(pixels)));
}

void Window::SaveScreenshot(const std::string& path) {
  const Texture frame = ReadFrame();
  if (frame.Width() == 0) {
    throw WindowError(path + ": no frame has been drawn yet");
  }
  try {
    SavePng(frame, path);
  } catch (const ImageError& e) {
    throw WindowError(e.what());
  }
}

bool LiveInput::Poll(std::int64_t /*frame*/, InputState& state) {
  window_.PumpEvents();
  window_.ApplyInput(state);
  return !window_.CloseRequested();
}

}  // namespace engine::render
