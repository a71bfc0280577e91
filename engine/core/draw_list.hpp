#pragma once
// What a frame draws, kept by the engine as components come and go, so that drawing never walks
// the scene: every renderer, with its world matrix kept between frames and made again only when a
// transform on its way to the root changed, and the few components the drawing pass reads besides
// (cameras and UI elements, the types that ask with kListDrawPass).
//
// The engine makes its list on the first Engine::Drawn() call, from the scenes as they are then;
// a headless run never asks, so it pays neither the list nor the matrices.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/renderer.hpp"
#include "engine/core/scene_object.hpp"

namespace engine {

class Engine;
class Scene;

class DrawList {
 public:
  explicit DrawList(Engine& engine) : engine_(engine) {}
  DrawList(const DrawList&) = delete;
  DrawList& operator=(const DrawList&) = delete;
  ~DrawList();

  /// Keeps `c` (a type with a kDrawList flag); Remove happens when it is deleted. Renderers are
  /// cheapest added in the order they were made.
  void Add(Component& c);
  void Remove(Component& c);

  /// Calls `visit(const Renderer&, const Mat4& world)` for every renderer that is drawn now:
  /// enabled, on an object active in the hierarchy and not being destroyed, in the active or the
  /// kept scene. Each world matrix is the one Transform::LocalToWorldMatrix gives.
  template <typename Visit>
  void ForEachDrawnRenderer(Visit&& visit);

  /// The draw-pass components that are drawn now (enabled, on an active object that is not being
  /// destroyed, in the active scene and then the kept one), in hierarchy order: parents before
  /// children, siblings in order, an object's components in the order they were added.
  void DrawPassInHierarchyOrder(std::vector<Component*>& out) const;

  [[nodiscard]] std::size_t RendererCount() const { return renderers_.size(); }

 private:
  struct World {
    Mat4 matrix{1.0f};
    bool valid = false;  // false: made again before its next use
  };
  [[nodiscard]] bool InDrawnScene(const SceneObject& o) const;

  void Compact();

  Engine& engine_;
  // In the order the renderers were made (their serials, kept beside them, rise), so that one is
  // found by a binary search when it goes without a place number in every renderer. A renderer
  // that went leaves a null until the next walk closes the gaps.
  std::vector<Renderer*> renderers_;
  std::vector<std::uint64_t> serials_;
  std::vector<World> worlds_;  // beside renderers_, index for index
  std::size_t gaps_ = 0;
  std::vector<Component*> drawPass_;
  // A found draw-pass component's place in the hierarchy (see DrawPassInHierarchyOrder); kept
  // from frame to frame with their paths' room, so a warm frame allocates nothing.
  struct Placed {
    std::vector<std::uint32_t> path;
    Component* c = nullptr;
  };
  mutable std::vector<Placed> placed_;
  std::vector<SceneObject*> moved_;  // the moved flags seen in this walk, cleared after it
};

template <typename Visit>
void DrawList::ForEachDrawnRenderer(Visit&& visit) {
  if (gaps_ > 0) Compact();
  moved_.clear();
  const std::size_t n = renderers_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Renderer& r = *renderers_[i];
    World& w = worlds_[i];
    const SceneObject& o = r.Object();
    if (!r.Enabled() || !InDrawnScene(o)) {
      w.valid = false;
      continue;
    }
    // One walk to the root answers both questions: is it shown (nothing on the way switched off
    // or being destroyed), and did anything on the way move.
    bool shown = true, moved = false;
    for (const Transform* t = &o.transform_; t; t = t->parent_) {
      SceneObject& above = t->Object();
      if (!above.activeSelf_ || above.destroyQueued_) {
        shown = false;
        break;
      }
      if (above.transformMoved_) {
        moved = true;
        moved_.push_back(&above);
      }
    }
    // A hidden renderer's matrix is not followed: a flag it would have seen may be cleared for
    // its siblings meanwhile, so it is made again once shown.
    if (!shown) {
      w.valid = false;
      continue;
    }
    if (moved || !w.valid) {
      w.matrix = o.transform_.LocalToWorldMatrix();
      w.valid = true;
    }
    visit(r, w.matrix);
  }
  // Only after the whole walk: renderers under one moved object all had to see its flag.
  for (SceneObject* o : moved_) o->transformMoved_ = false;
}

}  // namespace engine
