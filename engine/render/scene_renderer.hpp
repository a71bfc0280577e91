#pragma once
// Draws an engine's scenes into a window: the 3D pass, then the UI pass in screen space.
//
// 3D pass: every enabled Renderer on an object active in the hierarchy, in the active and the
// kept scene, at its Transform::LocalToWorldMatrix, with its first material's colour and
// shading ("lit": one directional light and an ambient term; "unlit": the flat colour; any other
// shading draws lit). Renderers are drawn by instancing, one draw call per (mesh, shading) pair
// in use, so a board of any size costs the same number of draw calls. Meshes: "cube" (1 x 1 x 1),
// "tile" (1 x 0.1 x 1, a flat box), "sphere" (diameter 1), "capsule" (diameter 1, height 2),
// "cylinder" (diameter 1, height 2), "quad" (1 x 1 in the x-y plane), all centred on the origin.
// A renderer naming another mesh is not drawn, with one warning line per unknown name.
//
// The view: the main camera (engine::Camera::Main()) looking along its +z, world +x to the right
// and +y up; its background clears the frame. With no camera, a default view looks down at the
// drawn objects from the front and frames them all.
//
// UI pass: every active ScreenRect (below) on an object with an engine::RectTransform is filled
// with its colour, parents before children; its rectangle is laid out from the anchors of its
// RectTransform inside its parent's rectangle, the screen for a root (canvas units are pixels).
// Then every enabled engine::Image and engine::Text under a canvas, laid out exactly as the
// pointer hits them (engine::LayoutOf, canvas scaling included): canvases of a lower sorting
// order first, and within a canvas in hierarchy order, so children are drawn over their parents.
// An image fills its rectangle (the left `fillAmount` of it) with its colour. A label is drawn in
// DejaVu Sans at its font size times the canvas scale, wrapped at its rectangle's width, placed
// by its two alignments, in its colour, and cut off at its rectangle. A button's target graphic is tinted with
// the button's look (Button::LookColor). Label textures are kept between frames and made again
// only when a label's text, pixel size, width or alignment changes (DrawStats::textUploads).
// Then the overlay text lines, top-left. In the browser the UI pass draws onto the window's
// interface canvas (Window::SeparateUi) at Window::UiSize(), every device pixel of the page, over
// the board's canvas, which follows the frame budget; that canvas keeps its pixels, and a frame
// draws again only the box its changed items cover (ChangedBox in ui_pass.hpp), none when none.
//
// The renderer owns GL objects of its window's context: destroy it before the window.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {
class Camera;
class Engine;
class RectTransform;
}  // namespace engine

namespace engine::render {

class Window;

/// A filled rectangle in the UI pass: put it beside a RectTransform.
class ScreenRect : public Component {
 public:
  static constexpr std::uint32_t kDrawList = kListDrawPass;  // the drawing pass reads it
  Color color = Color::White();  // = white
};

/// What the last Draw did.
struct DrawStats {
  int sceneWidth = 0;  // the pixels the 3D pass was drawn at (the frame's, or fewer: SceneScale)
  int sceneHeight = 0;
  int drawCalls = 0;   // GL draw calls of both passes
  int meshDraws = 0;   // of them, instanced 3D draws
  int instances = 0;   // renderers drawn
  int uiRects = 0;     // ScreenRects and Images filled
  int textLines = 0;   // overlay lines drawn
  int textLabels = 0;  // engine::Text labels drawn
  int textUploads = 0; // text textures made (labels and overlay lines whose text changed)
};

/// A view: where the camera is and how it projects. Exposed for tests and tools.
struct View {
  Mat4 view{1.0f};
  Mat4 projection{1.0f};
  Color background{0.19f, 0.3f, 0.47f, 1};
};

/// A rectangle on the screen in pixels, origin bottom-left.
struct ScreenBox {
  Vec2 min{0.0f};
  Vec2 max{0.0f};
};

/// The screen rectangle of `rect`, laid out inside its parents' RectTransforms (the screen of
/// `screenWidth` x `screenHeight` pixels for the outermost).
[[nodiscard]] ScreenBox LayoutRect(const RectTransform& rect, int screenWidth, int screenHeight);

/// The view through `camera` for a frame of `width` x `height` pixels, or, with no camera, the
/// default view that frames the world-space box [boundsMin, boundsMax] (an empty box, min above
/// max, frames the origin).
[[nodiscard]] View MakeView(const Camera* camera, int width, int height, const Vec3& boundsMin,
                            const Vec3& boundsMax);

class SceneRenderer {
 public:
  /// Makes the meshes and shaders in the window's context; the window must be open.
  /// Throws WindowError when a shader cannot be built.
  explicit SceneRenderer(Window& window);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  /// Draws one frame of `engine` into the window's frame (shown by Window::Present).
  void Draw(Engine& engine);
  /// Whether the context this renderer made its GL objects in is the window's still: false
  /// once the window closed or the browser gave back a lost context, and a new renderer is due.
  [[nodiscard]] bool ContextAlive() const;

  /// Lines drawn top-left over everything (FPS, the level); empty for none.
  void SetOverlayText(std::vector<std::string> lines) { overlay_ = std::move(lines); }
  [[nodiscard]] const std::vector<std::string>& OverlayText() const { return overlay_; }
  /// Pixel height of the overlay's font (= 20).
  void SetOverlayFontSize(int pixels);
  /// The font file labels and the overlay are drawn with; "" (the default) for
  /// fonts/DejaVuSans.ttf in the data folder when it is there, else the system's DejaVu Sans.
  /// A font that cannot be opened is said once as an error line; text is then not drawn.
  void SetFontPath(std::string path);
  [[nodiscard]] const std::string& FontPath() const;

  /// The share of the frame's width and height the 3D pass is drawn at, scaled up onto the frame
  /// (see DynamicResolution); the UI pass always draws every pixel. Clamped to [0.1, 1]; = 1.
  void SetSceneScale(float scale);
  [[nodiscard]] float SceneScale() const { return sceneScale_; }

  [[nodiscard]] const DrawStats& LastStats() const { return stats_; }
  /// The names Draw knows as meshes.
  [[nodiscard]] static const std::vector<std::string>& MeshNames();

 private:
  struct Impl;
  void DrawInterface(bool scaled, int width, int height);
  void ReleaseInterface();
  [[nodiscard]] bool MakeInterfaceCurrent();

  Window& window_;
  int contextGeneration_ = 0;
  std::unique_ptr<Impl> impl_;
  std::vector<std::string> overlay_;
  DrawStats stats_;
  float sceneScale_ = 1;
};

}  // namespace engine::render
