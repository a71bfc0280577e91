#include "engine/core/draw_list.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"

namespace engine {

DrawList::~DrawList() {
  // The components outlive the list when the engine goes: they must not call back into it.
  for (Renderer* r : renderers_) {
    if (r) r->listed_ = false;
  }
  for (Component* c : drawPass_) c->listed_ = false;
}

void DrawList::Add(Component& c) {
  if (c.listed_) return;
  if (c.hooks_ & kListRenderer) {
    auto& r = static_cast<Renderer&>(c);
    if (serials_.empty() || serials_.back() < c.serial_) {
      renderers_.push_back(&r);
      serials_.push_back(c.serial_);
      worlds_.emplace_back();
    } else {
      const auto at = std::lower_bound(serials_.begin(), serials_.end(), c.serial_) - serials_.begin();
      renderers_.insert(renderers_.begin() + at, &r);
      serials_.insert(serials_.begin() + at, c.serial_);
      worlds_.insert(worlds_.begin() + at, World{});
    }
  } else if (c.hooks_ & kListDrawPass) {
    drawPass_.push_back(&c);
  } else {
    return;
  }
  c.listed_ = true;
}

void DrawList::Remove(Component& c) {
  if (!c.listed_) return;
  c.listed_ = false;
  if (c.hooks_ & kListRenderer) {
    // Only the component's own fields are read: a renderer's are gone by now (the base class's
    // destructor calls this).
    const auto at = std::lower_bound(serials_.begin(), serials_.end(), c.serial_) - serials_.begin();
    HOPFILL_ASSERT(at < static_cast<std::ptrdiff_t>(serials_.size()) &&
                       renderers_[static_cast<std::size_t>(at)] == &c,
                   "a listed renderer is not in the draw list");
    renderers_[static_cast<std::size_t>(at)] = nullptr;
    ++gaps_;
  } else {
    std::erase(drawPass_, &c);
  }
}

void DrawList::Compact() {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < renderers_.size(); ++i) {
    if (!renderers_[i]) continue;
    renderers_[kept] = renderers_[i];
    serials_[kept] = serials_[i];
    worlds_[kept] = worlds_[i];
    ++kept;
  }
  renderers_.resize(kept);
  serials_.resize(kept);
  worlds_.resize(kept);
  gaps_ = 0;
}

bool DrawList::InDrawnScene(const SceneObject& o) const {
  return o.scene_ == &engine_.ActiveScene() || o.scene_ == &engine_.KeptScene();
}

void DrawList::DrawPassInHierarchyOrder(std::vector<Component*>& out) const {
  out.clear();
  // Each found component's place in the hierarchy: its scene (active first), then the sibling
  // index of every object from the root down (the root's among the scene's roots), then its own
  // index among the object's components. A parent's path is a prefix of its children's, so it
  // sorts first.
  std::size_t found = 0;
  for (Component* c : drawPass_) {
    const SceneObject& o = c->Object();
    if (!c->Enabled() || o.destroyQueued_ || !InDrawnScene(o) || !o.ActiveInHierarchy()) continue;
    if (found == placed_.size()) placed_.emplace_back();
    Placed& p = placed_[found++];
    p.path.clear();
    p.c = c;
    const auto components = o.Components();
    p.path.push_back(static_cast<std::uint32_t>(
        std::find(components.begin(), components.end(), c) - components.begin()));
    const Transform* t = &o.transform_;
    for (; t->parent_; t = t->parent_) p.path.push_back(static_cast<std::uint32_t>(t->SiblingIndex()));
    const auto& roots = o.scene_->roots_;
    p.path.push_back(static_cast<std::uint32_t>(
        std::find(roots.begin(), roots.end(), &t->Object()) - roots.begin()));
    p.path.push_back(o.scene_ == &engine_.ActiveScene() ? 0u : 1u);
    std::reverse(p.path.begin(), p.path.end());
  }
  // The component index is the path's last entry: compare objects first, components after.
  const auto end = placed_.begin() + static_cast<std::ptrdiff_t>(found);
  std::sort(placed_.begin(), end, [](const Placed& a, const Placed& b) {
    const auto aEnd = a.path.end() - 1, bEnd = b.path.end() - 1;
    if (std::equal(a.path.begin(), aEnd, b.path.begin(), bEnd)) return *aEnd < *bEnd;
    return std::lexicographical_compare(a.path.begin(), aEnd, b.path.begin(), bEnd);
  });
  for (auto it = placed_.begin(); it != end; ++it) out.push_back(it->c);
}

}  // namespace engine
