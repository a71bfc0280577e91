/*
 * Keeps an object's active flag, components and place among its scene's roots, and tells the
 * engine when these change. SceneObject holds the state, and the engine it reaches through scene_
 * acts on it. Transform calls OnParentChanged and FirstMove only after changing itself, so both
 * see the new placement. Component reaches the same engine through owner_, which Attach must have
 * set before the switching and routine methods are used.
 */
#include "engine/core/scene_object.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace engine {

SceneObject::SceneObject(Scene& scene, std::string name)
    : name_(std::move(name)), scene_(&scene) {}

Engine& SceneObject::OwnerEngine() const { return scene_->OwnerEngine(); }

SceneObject::~SceneObject() {
  if (transformMoved_) OwnerEngine().ObjectGone(*this);
  MarkDead();
  // Component destructors reach the engine through owner_ and scene_, so the list is emptied while
  // both still work.
  components_.Clear();
}

bool SceneObject::ActiveInHierarchy() const {
  for (const engine::Transform* t = &transform_; t; t = t->Parent()) {
    if (!t->Object().activeSelf_) return false;
  }
  return true;
}

void SceneObject::SetActive(bool active) {
  if (active == activeSelf_) return;
  // Taken before the flag changes. Under an inactive parent the answer is false before and after,
  // so only the flag changes and the engine is not told.
  const bool was = ActiveInHierarchy();
  activeSelf_ = active;
  if (was != ActiveInHierarchy()) OwnerEngine().ObjectActivationChanged(*this, was);
}

Component& SceneObject::Attach(std::unique_ptr<Component> c, TypeId type, std::uint32_t hooks,
                               int order) {
  c->owner_ = this;
  c->type_ = type;
  c->hooks_ = hooks;
  c->executionOrder_ = order;
  Component& ref = *c;
  components_.PushBack(std::move(c));
  OwnerEngine().ComponentAttached(ref);
  return ref;
}

void SceneObject::FirstMove() {
  transformMoved_ = true;
  OwnerEngine().ObjectMoved(*this);
}

void SceneObject::OnParentChanged() {
  OwnerEngine().HierarchyChanged();
  auto& roots = scene_->roots_;
  const bool isRoot = transform_.Parent() == nullptr;
  // From the back: the usual case is an object created as a root a moment ago and given its
  // parent now, and a scene may have many roots.
  const auto it = std::find(roots.rbegin(), roots.rend(), this);
  if (isRoot && it == roots.rend()) roots.push_back(this);
  // base() of a reverse iterator points one past its element: with roots {A, B, C} and it at B,
  // it.base() is C and std::next(it).base() is B, the one to erase.
  if (!isRoot && it != roots.rend()) roots.erase(std::next(it).base());
  // A scene's load frees its objects, so one under a parent of another scene must go with that
  // parent's scene, as its whole subtree does.
  if (!isRoot) {
    Scene& parentScene = *transform_.Parent()->Object().scene_;
    if (&parentScene != scene_) OwnerEngine().MoveToScene(*this, parentScene);
  }
}

void SceneObject::CollectInChildren(std::vector<const SceneObject*>& out,
                                    bool includeInactive) const {
  std::vector<const engine::Transform*> stack{&transform_};
  while (!stack.empty()) {
    const engine::Transform* t = stack.back();
    stack.pop_back();
    const SceneObject& o = t->Object();
    // Skipping an object skips its whole subtree too, since children are pushed only further down.
    if (o.destroyQueued_) continue;
    if (!includeInactive && !o.ActiveInHierarchy()) continue;
    out.push_back(&o);
    const auto& children = t->Children();
    // Pushed last to first, so the first child is popped next and its subtree comes out before its
    // sibling.
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }
}

Component::~Component() {
  if (listed_) owner_->OwnerEngine().Unlist(*this);
  if ((hooks_ & kListCamera) && owner_) owner_->OwnerEngine().CameraGone(*this);
}

void Component::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  owner_->OwnerEngine().ComponentEnabledChanged(*this, enabled);
}

bool Component::IsActiveAndEnabled() const { return enabled_ && owner_->ActiveInHierarchy(); }

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!routine.Valid()) return {};
  // enabled_ is not tested, so a disabled component on an active object can still start a routine.
  if (destroyQueued_ || !owner_->ActiveInHierarchy()) {
    Log::Warning("A routine could not start: object \"{}\" is inactive or destroyed",
                 owner_->Name());
    return {};
  }
  return owner_->OwnerEngine().Routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle) {
  owner_->OwnerEngine().Routines().Stop(handle);
}

int Component::RoutineCount() const { return owner_->OwnerEngine().Routines().CountFor(*this); }

void Component::StopAllRoutines() { owner_->OwnerEngine().Routines().StopAll(*this); }

}  // namespace engine
