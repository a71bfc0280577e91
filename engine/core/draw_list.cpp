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
      entries_.emplace_back();
    } else {
      const auto at = std::lower_bound(serials_.begin(), serials_.end(), c.serial_) - serials_.begin();
      renderers_.insert(renderers_.begin() + at, &r);
      serials_.insert(serials_.begin() + at, c.serial_);
      entries_.insert(entries_.begin() + at, Entry{});
    }
  } else if (c.hooks_ & kListDrawPass) {
    drawPass_.push_back(&c);
  } else {
    return;
  }
  c.listed_ = true;
  RendererChanged(c);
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
    entries_[kept] = entries_[i];
    ++kept;
  }
  renderers_.resize(kept);
  serials_.resize(kept);
  entries_.resize(kept);
  gaps_ = 0;
}


std::ptrdiff_t DrawList::IndexOf(const Component& c) const {
  const auto it = std::lower_bound(serials_.begin(), serials_.end(), c.serial_);
  if (it == serials_.end() || *it != c.serial_) return -1;
  return it - serials_.begin();
}

void DrawList::RendererChanged(const Component& c) {
  if (!c.listed_ || !(c.hooks_ & kListRenderer) || everything_) return;
  // Past a quarter of the list, reading every renderer costs no more than finding these.
  if (changed_.size() > renderers_.size() / 4) {
    everything_ = true;
    changed_.clear();
    return;
  }
  changed_.push_back(c.serial_);
}

void DrawList::Refresh(std::size_t i) {
  const Renderer& r = *renderers_[i];
  Entry& e = entries_[i];
  e.material = r.MaterialAt(0);
  e.mesh = r.MeshNumber();
  const SceneObject& o = r.Object();
  // One walk to the root answers both questions: is it shown (nothing on the way switched off
  // or being destroyed), and did anything on the way move.
  bool shown = r.Enabled() && InDrawnScene(o), moved = false;
  for (const Transform* t = &o.transform_; shown && t; t = t->parent_) {
    const SceneObject& above = t->Object();
    if (!above.activeSelf_ || above.destroyQueued_) shown = false;
    moved = moved || above.transformMoved_;
  }
  e.shown = shown;
  // A hidden renderer's matrix is not followed: it is made again once shown.
  if (!shown) {
    e.valid = false;
  } else if (moved || !e.valid) {
    e.world = o.transform_.LocalToWorldMatrix();
    e.valid = true;
  }
}

void DrawList::DropGoneFromMoved() {
  // A moved object deleted before the walk: its entry, and any made for it before it went, must
  // not be read (a new object may have its address and have moved since, which stays).
  std::sort(gone_.begin(), gone_.end(), [](const GoneObject& a, const GoneObject& b) {
    return a.object != b.object ? a.object < b.object : a.movedBefore < b.movedBefore;
  });
  std::size_t kept = 0;
  for (std::size_t k = 0; k < moved_.size(); ++k) {
    const auto after = std::upper_bound(
        gone_.begin(), gone_.end(), moved_[k],
        [](const SceneObject* o, const GoneObject& g) { return o < g.object; });
    const bool dead = after != gone_.begin() && std::prev(after)->object == moved_[k] &&
                      std::prev(after)->movedBefore > k;
    if (!dead) moved_[kept++] = moved_[k];
  }
  moved_.resize(kept);
  gone_.clear();
}

void DrawList::UpdateMoved() {
  // The renderers on and below each moved object take their matrices again; past half the list
  // visited, the walk of every renderer is cheaper.
  std::size_t budget = renderers_.size() / 2 + 16;
  for (const SceneObject* top : moved_) {
    stack_.clear();
    stack_.push_back(&top->transform_);
    while (!stack_.empty() && !everything_) {
      const Transform* t = stack_.back();
      stack_.pop_back();
      if (budget-- == 0) everything_ = true;
      for (Component* c : t->Object().Components()) {
        if (!c->listed_ || !(c->hooks_ & kListRenderer)) continue;
        const std::ptrdiff_t at = IndexOf(*c);
        if (at < 0) continue;
        Entry& e = entries_[static_cast<std::size_t>(at)];
        if (e.shown) {
          e.world = t->LocalToWorldMatrix();
          e.valid = true;
        } else {
          e.valid = false;
        }
      }
      for (const Transform* child : t->Children()) stack_.push_back(child);
    }
    if (everything_) return;
  }
}

void DrawList::Update() {
  if (gaps_ > 0) Compact();
  if (!gone_.empty()) DropGoneFromMoved();
  const Scene* active = &engine_.ActiveScene();
  const Scene* kept = &engine_.KeptScene();
  if (active != lastActive_ || kept != lastKept_) everything_ = true;
  lastActive_ = active;
  lastKept_ = kept;
  if (!everything_) {
    for (const std::uint64_t serial : changed_) {
      const auto it = std::lower_bound(serials_.begin(), serials_.end(), serial);
      if (it != serials_.end() && *it == serial) Refresh(static_cast<std::size_t>(it - serials_.begin()));
    }
    UpdateMoved();
  }
  if (everything_) {
    for (std::size_t i = 0; i < renderers_.size(); ++i) Refresh(i);
  }
  // Only after every renderer below a moved object saw its flag.
  for (SceneObject* o : moved_) o->transformMoved_ = false;
  moved_.clear();
  changed_.clear();
  everything_ = false;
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
