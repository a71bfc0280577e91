#pragma once
// What a frame draws, kept by the engine as components come and go, so that drawing never walks
// the scene: every renderer, with what drawing reads of it kept beside the list (whether it is
// shown, its world matrix, its first material and its mesh), and the few components the drawing
// pass reads besides (cameras and UI elements, the types that ask with kListDrawPass).
//
// The engine tells the list what changed: a renderer's own state, an object moved (once until
// the list followed), a parent, a destroy or a scene. A walk then reads only those renderers and
// the ones below the moved objects; a frame in which nothing changed reads the kept entries
// alone, as bare instanced drawing reads its instances. On a big board the renderers and their
// objects lie far apart in memory, and reading each of them every frame cost more than the
// drawing itself.
//
// The engine makes its list on the first Engine::Drawn() call, from the scenes as they are then;
// a headless run never asks, so it pays neither the list nor the matrices.
#include <algorithm>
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

  /// What the walk gives for a drawn renderer: its world matrix (the one
  /// Transform::LocalToWorldMatrix gives), its first material (null: none) and its mesh number,
  /// all kept beside the list, so a walk reads neither the renderer nor its objects.
  struct Item {
    const Renderer& renderer;
    const Mat4& world;
    const Material* material;
    std::uint16_t mesh;
  };

  /// Calls `visit(const Item&)` for every renderer that is drawn now: enabled, on an object
  /// active in the hierarchy and not being destroyed, in the active or the kept scene.
  template <typename Visit>
  void ForEachDrawnRenderer(Visit&& visit);

  /// The draw-pass components that are drawn now (enabled, on an active object that is not being
  /// destroyed, in the active scene and then the kept one), in hierarchy order: parents before
  /// children, siblings in order, an object's components in the order they were added.
  void DrawPassInHierarchyOrder(std::vector<Component*>& out) const;

  [[nodiscard]] std::size_t RendererCount() const { return renderers_.size(); }

  // What the engine tells the list, so that a frame in which nothing changed reads only what the
  // list keeps. A renderer's own state (enabled, material, mesh, its object switched): read again
  // at the next walk.
  void RendererChanged(const Component& c);
  // Something that may change whether any renderer is shown (a parent, a destroy, a scene):
  // the next walk looks at every renderer, as the first one does.
  void Restructured() { everything_ = true; }
  // An object's placement changed for the first time since the last walk (its moved flag was
  // clear); `Gone` when such an object is deleted before the walk saw it.
  void ObjectMoved(SceneObject& o) { moved_.push_back(&o); }
  void ObjectGone(const SceneObject& o) {
    gone_.push_back({&o, moved_.size()});
    // Only addresses are compared, so this may run at any time: a run that never walks the
    // list again keeps neither list long.
    if (gone_.size() >= std::max<std::size_t>(64, moved_.size())) DropGoneFromMoved();
  }

 private:
  struct Entry {
    Mat4 world{1.0f};
    const Material* material = nullptr;
    std::uint16_t mesh = 0;
    bool shown = false;
    bool valid = false;  // false: the world matrix is made again before its next use
  };
  struct GoneObject {
    const SceneObject* object;
    std::size_t movedBefore;  // the entries of moved_ made before it went
  };
  [[nodiscard]] bool InDrawnScene(const SceneObject& o) const;
  [[nodiscard]] std::ptrdiff_t IndexOf(const Component& c) const;
  // Everything of one entry read again from its renderer and the objects above it.
  void Refresh(std::size_t i);
  // Brings the entries up to date with what changed since the last walk.
  void Update();
  void UpdateMoved();
  void DropGoneFromMoved();
  void Compact();

  Engine& engine_;
  // In the order the renderers were made (their serials, kept beside them, rise), so that one is
  // found by a binary search when it goes without a place number in every renderer. A renderer
  // that went leaves a null until the next walk closes the gaps.
  std::vector<Renderer*> renderers_;
  std::vector<std::uint64_t> serials_;
  std::vector<Entry> entries_;  // beside renderers_, index for index
  std::size_t gaps_ = 0;
  bool everything_ = true;
  const Scene* lastActive_ = nullptr;
  const Scene* lastKept_ = nullptr;
  std::vector<std::uint64_t> changed_;  // serials of renderers to read again
  std::vector<SceneObject*> moved_;     // objects whose moved flag is set, each once
  std::vector<GoneObject> gone_;
  std::vector<const Transform*> stack_;  // kept for the walks below moved objects
  std::vector<Component*> drawPass_;
  // A found draw-pass component's place in the hierarchy (see DrawPassInHierarchyOrder); kept
  // from frame to frame with their paths' room, so a warm frame allocates nothing.
  struct Placed {
    std::vector<std::uint32_t> path;
    Component* c = nullptr;
  };
  mutable std::vector<Placed> placed_;
};

template <typename Visit>
void DrawList::ForEachDrawnRenderer(Visit&& visit) {
  Update();
  const std::size_t n = renderers_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Entry& e = entries_[i];
    if (e.shown) visit(Item{*renderers_[i], e.world, e.material, e.mesh});
  }
}

}  // namespace engine
