#include "engine/render/scene_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/draw_list.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/renderer.hpp"
#include "engine/physics/raycast.hpp"
#include "engine/render/gl.hpp"
#include "engine/render/meshes.hpp"
#include "engine/render/shader.hpp"
#include "engine/render/text_cache.hpp"
#include "engine/render/ui_painter.hpp"
#include "engine/render/ui_pass.hpp"
#include "engine/render/window.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine::render {
namespace {

struct Instance {
  float model[16];
  float color[4];
};
static_assert(sizeof(Instance) == 80);

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei indexCount = 0;
  Vec3 halfExtents{0.0f};
};

// The light's travel direction: from above, a little from the left and from behind the viewer,
// so that tops, fronts and sides of a box read as three different shades.
const Vec3 kLightDirection = glm::normalize(Vec3(0.4f, -1.0f, 0.6f));

}  // namespace

const std::vector<std::string>& SceneRenderer::MeshNames() {
  static const std::vector<std::string> names = {"cube",    "tile",     "sphere",
                                                 "capsule", "cylinder", "quad"};
  return names;
}

struct SceneRenderer::Impl {
  GLuint meshProgram = 0;
  GLint uViewProjection = -1, uLit = -1, uLightDirection = -1;
  std::vector<GpuMesh> meshes;  // in MeshNames() order
  GLuint instanceBuffer = 0;
  // Kept from frame to frame, so a warm frame allocates nothing.
  std::vector<std::vector<Instance>> groups;  // by (mesh, shading): kind * 2 + lit
  std::vector<char> groupSeeThrough;  // a group has an instance with alpha below 1
  std::vector<Component*> drawPass;
  UiSources ui;
  std::vector<UiItem> items;
  // The mesh (index in MeshNames()) of each mesh number seen so far; kNotAMesh for a name the
  // renderer does not have, kUnseen for a number not looked at yet.
  static constexpr std::int16_t kUnseen = -2, kNotAMesh = -1;
  std::vector<std::int16_t> meshOfNumber;

  // The interface's GL objects: in the frame's context (framePainter) on the desktop; in the
  // browser the text and uiPainter belong to the interface's own context (Window::SeparateUi),
  // made again when that context is (uiGeneration), and framePainter only scales the scene up.
  UiPainter framePainter;
  UiPainter uiPainter;
  std::vector<UiItem> uiShown;  // what the interface's own canvas holds
  int uiGeneration = 0;
  TextCache text;
  int fontSize = 20;

  // The smaller target the 3D pass draws into while the scene scale is below 1.
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  int sceneWidth = 0, sceneHeight = 0;

  void ReleaseSceneTarget() {
    if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
    if (sceneColor) glDeleteTextures(1, &sceneColor);
    if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
    sceneFbo = sceneColor = sceneDepth = 0;
    sceneWidth = sceneHeight = 0;
  }

  // Binds a w x h target for the 3D pass, made again only when the size changes; false (and
  // nothing bound) when the driver refuses it, and the pass then draws at the full size.
  bool BindSceneTarget(int w, int h) {
    if (!sceneFbo || sceneWidth != w || sceneHeight != h) {
      ReleaseSceneTarget();
      glGenFramebuffers(1, &sceneFbo);
      // A texture, drawn onto the frame as the UI pass's first quad: a scaling blit is a slow
      // path on some drivers (ANGLE's, in the browser), a textured quad never is.
      glGenTextures(1, &sceneColor);
      glBindTexture(GL_TEXTURE_2D, sceneColor);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glBindTexture(GL_TEXTURE_2D, 0);
      glGenRenderbuffers(1, &sceneDepth);
      glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
      glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                sceneDepth);
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        ReleaseSceneTarget();
        return false;
      }
      sceneWidth = w;
      sceneHeight = h;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glViewport(0, 0, w, h);
    return true;
  }

  // The mesh a renderer draws, or kNotAMesh (said once per name).
  std::int16_t MeshOf(std::uint16_t number, const Renderer& r) {
    if (number >= meshOfNumber.size()) meshOfNumber.resize(std::size_t{number} + 1, kUnseen);
    std::int16_t& kind = meshOfNumber[number];
    if (kind != kUnseen) return kind;
    const auto& names = MeshNames();
    const auto it = std::find(names.begin(), names.end(), Renderer::MeshName(number));
    if (it != names.end()) return kind = static_cast<std::int16_t>(it - names.begin());
    Log::Warning("Not drawn: '{}' asks for the mesh '{}', which the renderer does not have",
                 r.Object().Transform().Path(), Renderer::MeshName(number));
    return kind = kNotAMesh;
  }

  // The box around every instance drawn, for the view without a camera.
  void Bounds(Vec3& lo, Vec3& hi) const {
    lo = Vec3(std::numeric_limits<float>::max());
    hi = Vec3(std::numeric_limits<float>::lowest());
    for (std::size_t gi = 0; gi < groups.size(); ++gi) {
      const Vec3 h = meshes[gi / 2].halfExtents;
      for (const Instance& inst : groups[gi]) {
        const Mat4 world = glm::make_mat4(inst.model);
        for (int corner = 0; corner < 8; ++corner) {
          const Vec3 local((corner & 1) ? h.x : -h.x, (corner & 2) ? h.y : -h.y,
                           (corner & 4) ? h.z : -h.z);
          const Vec3 p = Vec3(world * Vec4(local, 1));
          lo = glm::min(lo, p);
          hi = glm::max(hi, p);
        }
      }
    }
  }

  void BuildMeshes() {
    glGenBuffers(1, &instanceBuffer);
    for (const std::string& name : MeshNames()) {
      const MeshData data = BuildMesh(name);
      GpuMesh g;
      g.halfExtents = data.halfExtents;
      g.indexCount = static_cast<GLsizei>(data.indices.size());
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ebo);
      glBindVertexArray(g.vao);
      glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
      glBufferData(GL_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                   data.vertices.data(), GL_STATIC_DRAW);
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                            reinterpret_cast<void*>(offsetof(MeshVertex, position)));
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                            reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                   data.indices.data(), GL_STATIC_DRAW);
      glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
      for (GLuint a = 2; a <= 6; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
      }
      glBindVertexArray(0);
      meshes.push_back(g);
    }
  }
};

ScreenBox LayoutRect(const RectTransform& rect, int screenWidth, int screenHeight) {
  ScreenBox parent{{0.0f, 0.0f},
                   {static_cast<float>(screenWidth), static_cast<float>(screenHeight)}};
  if (Transform* p = rect.Transform().Parent()) {
    if (const auto* pr = p->Object().GetComponent<RectTransform>()) {
      parent = LayoutRect(*pr, screenWidth, screenHeight);
    }
  }
  const Vec2 parentSize = parent.max - parent.min;
  const Vec2 anchorMin = parent.min + rect.AnchorMin() * parentSize;
  const Vec2 anchorMax = parent.min + rect.AnchorMax() * parentSize;
  const Vec2 size = anchorMax - anchorMin + rect.SizeDelta();
  const Vec2 pivotAt = anchorMin + (anchorMax - anchorMin) * rect.Pivot() + rect.AnchoredPosition();
  const Vec2 min = pivotAt - rect.Pivot() * size;
  return {min, min + size};
}

View MakeView(const Camera* camera, int width, int height, const Vec3& boundsMin,
              const Vec3& boundsMax) {
  View v;
  const float aspect = static_cast<float>(std::max(1, width)) / static_cast<float>(std::max(1, height));
  if (camera) {
    // The same matrices as the pointer's rays, so a press lands on what is seen.
    v.view = CameraViewMatrix(*camera);
    v.projection = CameraProjection(*camera, width, height);
    v.background = camera->background;
    return v;
  }
  Vec3 centre(0.0f);
  float radius = 1;
  if (boundsMin.x <= boundsMax.x && boundsMin.y <= boundsMax.y && boundsMin.z <= boundsMax.z) {
    centre = (boundsMin + boundsMax) * 0.5f;
    radius = std::max(0.5f, glm::length(boundsMax - boundsMin) * 0.5f);
  }
  const float vfov = glm::radians(60.0f);
  const float hfov = 2 * std::atan(std::tan(vfov / 2) * aspect);
  const float distance = radius / std::sin(std::min(vfov, hfov) / 2) * 1.05f;
  // Above the objects and in front of them (on their -z side), looking down at about 56 degrees.
  const Vec3 eye = centre + glm::normalize(Vec3(0, 1.5f, -1)) * distance;
  v.view = glm::lookAtLH(eye, centre, Vec3(0, 1, 0));
  v.projection = glm::perspectiveLH_NO(vfov, aspect, std::max(0.01f, distance - radius * 1.5f),
                                       distance + radius * 1.5f + 1);
  return v;
}

SceneRenderer::SceneRenderer(Window& window) : window_(window), impl_(std::make_unique<Impl>()) {
  HOPFILL_ASSERT(window.IsOpen(), "SceneRenderer needs an open window: call Window::Open() first");
  contextGeneration_ = window.ContextGeneration();
  window_.MakeCurrent();
  impl_->meshProgram = LinkProgram(kMeshVertexShader, kMeshFragmentShader);
  try {
    impl_->framePainter.Build();
  } catch (...) {
    glDeleteProgram(impl_->meshProgram);
    throw;
  }
  impl_->uViewProjection = glGetUniformLocation(impl_->meshProgram, "uViewProjection");
  impl_->uLit = glGetUniformLocation(impl_->meshProgram, "uLit");
  impl_->uLightDirection = glGetUniformLocation(impl_->meshProgram, "uLightDirection");
  impl_->BuildMeshes();
  impl_->uiGeneration = window.UiContextGeneration();
}

bool SceneRenderer::ContextAlive() const {
  return window_.IsOpen() && window_.ContextGeneration() == contextGeneration_;
}

SceneRenderer::~SceneRenderer() {
  Impl& m = *impl_;
  if (!ContextAlive()) {
    // The frame's context went (with the window, or lost in the browser), and its GL objects
    // with it; an interface context of its own may live on, holding the interface's.
    if (window_.IsOpen() && window_.SeparateUi() &&
        m.uiGeneration == window_.UiContextGeneration() && window_.MakeUiCurrent()) {
      m.text.Release();
      m.uiPainter.Release();
      window_.EndUiDraw();
    } else {
      m.text.Forget();
      m.uiPainter.Forget();
    }
    return;
  }
  ReleaseInterface();
  for (GpuMesh& g : m.meshes) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ebo);
  }
  glDeleteBuffers(1, &m.instanceBuffer);
  glDeleteProgram(m.meshProgram);
  m.framePainter.Release();
  m.ReleaseSceneTarget();
}

void SceneRenderer::SetSceneScale(float scale) {
  sceneScale_ = std::isfinite(scale) ? std::clamp(scale, 0.1f, 1.0f) : 1.0f;
}

void SceneRenderer::SetOverlayFontSize(int pixels) {
  pixels = std::clamp(pixels, 4, 512);
  impl_->fontSize = pixels;
}

void SceneRenderer::SetFontPath(std::string path) {
  // A new font frees the old one's textures, in the context they were made in.
  const bool current = MakeInterfaceCurrent();
  if (!current) impl_->text.Forget();
  impl_->text.SetFontPath(std::move(path));
  if (current) window_.MakeCurrent();
}

const std::string& SceneRenderer::FontPath() const { return impl_->text.FontPath(); }

void SceneRenderer::Draw(Engine& engine) {
  HOPFILL_ASSERT(ContextAlive(),
                 "SceneRenderer::Draw() after its window was closed: make a new renderer for the "
                 "new context");
  Impl& m = *impl_;
  stats_ = {};
  window_.BeginDraw();
  const int width = window_.Width(), height = window_.Height();

  // The renderers, grouped by (mesh, shading) so each group is one instanced draw.
  m.groups.resize(m.meshes.size() * 2);
  for (auto& g : m.groups) g.clear();
  m.groupSeeThrough.assign(m.groups.size(), 0);
  engine::DrawList& drawn = engine.Drawn();
  drawn.ForEachDrawnRenderer([&m](const DrawList::Item& item) {
    const std::int16_t kind = m.MeshOf(item.mesh, item.renderer);
    if (kind < 0) return;
    const Material* mat = item.material;
    const Color color = mat ? mat->color : Color::White();
    const bool lit = !mat || mat->shading != Shading::Unlit;
    const std::size_t group = static_cast<std::size_t>(kind) * 2 + (lit ? 1 : 0);
    if (color.a < 1) m.groupSeeThrough[group] = 1;
    Instance& inst = m.groups[group].emplace_back();
    std::memcpy(inst.model, glm::value_ptr(item.world), sizeof inst.model);
    inst.color[0] = color.r;
    inst.color[1] = color.g;
    inst.color[2] = color.b;
    inst.color[3] = color.a;
  });

  // The camera and the UI's parts, in hierarchy order.
  const Camera* camera = nullptr;
  UiSources& ui = m.ui;
  ui.rects.clear();
  ui.graphics.clear();
  ui.buttons.clear();
  drawn.DrawPassInHierarchyOrder(m.drawPass);
  for (Component* c : m.drawPass) {
    SceneObject* o = &c->Object();
    if (auto* cam = dynamic_cast<const Camera*>(c)) {
      if (!camera) camera = cam;
    } else if (auto* g = dynamic_cast<const Graphic*>(c)) {
      ui.graphics.emplace_back(o, g);
    } else if (auto* b = dynamic_cast<const Button*>(c)) {
      ui.buttons.push_back(b);
    } else if (auto* sr = dynamic_cast<const ScreenRect*>(c)) {
      ui.rects.emplace_back(o, sr);
    }
  }

  // Fewer pixels for the 3D pass when the scene scale asks for it, scaled up onto the frame after.
  int sceneWidth = width, sceneHeight = height;
  bool scaled = false;
  if (sceneScale_ < 1) {
    sceneWidth = std::max(1, static_cast<int>(std::lround(width * sceneScale_)));
    sceneHeight = std::max(1, static_cast<int>(std::lround(height * sceneScale_)));
    scaled = (sceneWidth < width || sceneHeight < height) && m.BindSceneTarget(sceneWidth, sceneHeight);
    if (!scaled) sceneWidth = width, sceneHeight = height;
  }
  stats_.sceneWidth = sceneWidth;
  stats_.sceneHeight = sceneHeight;

  // The drawn objects' box frames the view only when there is no camera.
  Vec3 lo(1.0f), hi(-1.0f);
  if (!camera) m.Bounds(lo, hi);
  const View view = MakeView(camera, width, height, lo, hi);
  glClearColor(view.background.r, view.background.g, view.background.b, 1);
  ClearDepth(1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);  // negative scales and the two-sided quad stay visible
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  // One buffer for every instance, each group written at its place in it, then one draw a group.
  std::size_t total = 0;
  for (const auto& g : m.groups) total += g.size();
  if (total > 0) {
    glBindBuffer(GL_ARRAY_BUFFER, m.instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(total * sizeof(Instance)), nullptr,
                 GL_STREAM_DRAW);
    glUseProgram(m.meshProgram);
    const Mat4 vp = view.projection * view.view;
    glUniformMatrix4fv(m.uViewProjection, 1, GL_FALSE, glm::value_ptr(vp));
    glUniform3fv(m.uLightDirection, 1, glm::value_ptr(kLightDirection));
    std::size_t first = 0;
    for (std::size_t gi = 0; gi < m.groups.size(); ++gi) {
      const std::size_t count = m.groups[gi].size();
      if (count == 0) continue;
      const GpuMesh& mesh = m.meshes[gi / 2];
      const std::size_t base = first * sizeof(Instance);
      glBindBuffer(GL_ARRAY_BUFFER, m.instanceBuffer);
      glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(base),
                      static_cast<GLsizeiptr>(count * sizeof(Instance)), m.groups[gi].data());
      glBindVertexArray(mesh.vao);
      for (GLuint col = 0; col < 4; ++col) {
        glVertexAttribPointer(2 + col, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + col * 4 * sizeof(float)));
      }
      glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<void*>(base + offsetof(Instance, color)));
      glUniform1i(m.uLit, (gi % 2) == 1 ? 1 : 0);
      // Blending an opaque colour gives the colour itself: a software renderer is spared the
      // read of every pixel underneath.
      if (m.groupSeeThrough[gi]) {
        glEnable(GL_BLEND);
      } else {
        glDisable(GL_BLEND);
      }
      glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(count));
      ++stats_.drawCalls;
      ++stats_.meshDraws;
      stats_.instances += static_cast<int>(count);
      first += count;
    }
    glBindVertexArray(0);
  }

  if (scaled) {
    // The scene covers the frame as it would have drawn there: opaque, whatever blended into it.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    window_.BeginDraw();  // back to the frame; the scene goes onto it first, below
  }
  DrawInterface(scaled, width, height);
}

// The UI pass: ScreenRects, then the canvases' graphics (by the sorting order of their canvas, in
// hierarchy order within it), then the overlay. On the desktop it goes onto the frame, over the
// scene; in the browser onto the interface's own canvas, at every device pixel of the page
// whatever the board's canvas has, so text stays sharp while the board follows the frame budget.
void SceneRenderer::DrawInterface(bool scaled, int width, int height) {
  Impl& m = *impl_;
  const bool separate = window_.SeparateUi();
  std::vector<UiItem>& items = m.items;
  items.clear();
  if (scaled) {
    // The scene's texture over the whole frame, filtered up. Its rows run bottom to top, the
    // UI's textures' top to bottom: the quad is given upside down.
    UiItem scene{Quad(0, static_cast<float>(height), static_cast<float>(width), 0, Color::White()),
                 m.sceneColor};
    scene.clip[2] = width;
    scene.clip[3] = height;
    items.push_back(scene);
    if (separate) {
      m.framePainter.Draw(items, width, height, false, stats_);
      items.clear();
    }
  }
  if (m.uiGeneration != window_.UiContextGeneration()) {
    // A new interface context (the first, or one given back after a loss): what was made in the
    // one before is gone with it.
    m.text.Forget();
    m.uiPainter.Forget();
    m.uiGeneration = window_.UiContextGeneration();
  }
  // The interface's context is lost until the page gives it back.
  if (!window_.MakeUiCurrent()) return;
  if (separate && !m.uiPainter.Built()) m.uiPainter.Build();
  const Size ui = window_.UiSize();
  m.text.BeginFrame();
  ListUiItems(m.ui, ui.width, ui.height, m.text, items, stats_);

  // The overlay: top-left lines over dark bands that keep them readable over any scene.
  const float margin = 8;
  float y = static_cast<float>(ui.height) - margin;
  for (std::size_t i = 0; i < overlay_.size(); ++i) {
    const TextCache::Texture* tex =
        m.text.Get({this, static_cast<int>(i)}, overlay_[i], m.fontSize, 0, TextAlignment::Left);
    const float lineHeight = static_cast<float>(tex ? tex->height : m.fontSize);
    y -= lineHeight;
    if (!tex) continue;
    const auto w = static_cast<float>(tex->width);
    items.push_back({Quad(margin - 4, y - 2, margin + w + 4, y + lineHeight + 2, {0, 0, 0, 0.45f})});
    UiItem line{Quad(margin, y, margin + w, y + lineHeight, Color::White()), tex->id};
    line.serial = tex->serial;
    line.clip[2] = ui.width;
    line.clip[3] = ui.height;
    items.push_back(line);
    ++stats_.textLines;
  }
  m.text.EndFrame();
  stats_.textUploads = m.text.Uploads();
  // The browser's interface canvas keeps what it shows: most frames change nothing on it or a
  // label's box (the moves), and drawing only that spares a clear and a pass over every device
  // pixel of the page.
  if (separate && window_.UiKept()) {
    const PixelBox changed = ChangedBox(m.uiShown, items, ui.width, ui.height);
    if (!changed.Empty() && window_.BeginUiDraw(false)) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(changed.x, changed.y, changed.width, changed.height);
      glClearColor(0, 0, 0, 0);
      glClear(GL_COLOR_BUFFER_BIT);
      glDisable(GL_SCISSOR_TEST);
      m.uiPainter.Draw(items, ui.width, ui.height, true, stats_, &changed);
    }
  } else if (window_.BeginUiDraw()) {
    (separate ? m.uiPainter : m.framePainter).Draw(items, ui.width, ui.height, separate, stats_);
  }
  if (separate) std::swap(m.uiShown, items);
  window_.EndUiDraw();
}

// The context the interface's GL objects were made in, made current; false when it is gone.
bool SceneRenderer::MakeInterfaceCurrent() {
  return ContextAlive() && impl_->uiGeneration == window_.UiContextGeneration() &&
         window_.MakeUiCurrent();
}

// Frees the interface's GL objects in the context they were made in; those of an interface
// context that is gone are only forgotten.
void SceneRenderer::ReleaseInterface() {
  Impl& m = *impl_;
  if (MakeInterfaceCurrent()) {
    m.text.Release();
    m.uiPainter.Release();
  } else {
    m.text.Forget();
    m.uiPainter.Forget();
  }
  window_.MakeCurrent();
}

}  // namespace engine::render
