// Object lifetime: creating and instantiating objects, their components' creation, enabling and
// disabling as the hierarchy's active flags change, destruction at the end of the frame (or at
// once, for tests and tools), and objects kept alive across scene loads.
#include <algorithm>
#include <deque>
#include <string>

#include "engine/core/draw_list.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace engine {

SceneObject& Engine::CreateObject(std::string name, Transform* parent) {
  Scene& scene = parent ? parent->Object().OwnerScene() : TargetScene();
  auto object = std::make_unique<SceneObject>(scene, std::move(name));
  SceneObject& ref = *object;
  scene.objects_.push_back(std::move(object));
  scene.roots_.push_back(&ref);
  if (parent) ref.Transform().SetParent(parent, false);
  return ref;
}

SceneObject& Engine::Instantiate(const ObjectTemplate& tmpl, const Vec3& position,
                                 const Quat& rotation, Transform* parent) {
  HOPFILL_ASSERT(static_cast<bool>(tmpl.build), "Instantiate() got a template without a builder");
  ConstructionScope scope(*this);
  SceneObject& root = tmpl.build(*this, parent ? parent->Object().OwnerScene() : TargetScene());
  if (parent) root.Transform().SetParent(parent, true);
  root.Transform().SetPosition(position);
  root.Transform().SetRotation(rotation);
  return root;
}

void Engine::Destroy(SceneObject& object) {
  if (object.destroyQueued_) return;
  HierarchyChanged();
  // Mark the whole subtree so lookups stop finding it at once.
  std::vector<Transform*> stack{&object.Transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    t->Object().destroyQueued_ = true;
    for (Transform* c : t->Children()) stack.push_back(c);
  }
  destroyObjects_.push_back(&object);
  if (CanDestroyNow()) FlushDestroyed();
}

void Engine::Destroy(Component& component) {
  if (component.destroyQueued_) return;
  component.destroyQueued_ = true;
  RendererChanged(component);
  destroyComponents_.push_back(&component);
  if (CanDestroyNow()) FlushDestroyed();
}

void Engine::DestroyImmediate(SceneObject& object) {
  Destroy(object);
  FlushDestroyed();
}

void Engine::DontDestroyOnLoad(SceneObject& object) {
  Transform* rootT = object.Transform().Root();
  SceneObject& root = rootT->Object();
  if (&root.OwnerScene() == kept_.get()) return;
  Scene& from = root.OwnerScene();
  MoveToScene(root, *kept_);
  std::erase(from.roots_, &root);
  kept_->roots_.push_back(&root);
}

void Engine::MoveToScene(SceneObject& top, Scene& to) {
  HierarchyChanged();
  std::vector<Transform*> stack{&top.Transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    for (Transform* c : t->Children()) stack.push_back(c);
    SceneObject* o = &t->Object();
    Scene& from = *o->scene_;
    if (&from == &to) continue;
    auto it = std::find_if(from.objects_.begin(), from.objects_.end(),
                           [o](const auto& p) { return p.get() == o; });
    if (it == from.objects_.end()) continue;
    to.objects_.push_back(std::move(*it));
    from.objects_.erase(it);
    o->scene_ = &to;
  }
}

void Engine::NotifyAuthoringChange(Component& component) {
  if (component.created_ && !component.destroyQueued_) {
    CallHook(component, "OnAuthoringChange", [&component] { component.OnAuthoringChange(); });
  }
}

void Engine::NotifyAuthoringChange(DataAsset& asset) {
  CallAssetHook(asset, "OnAuthoringChange", [&asset] { asset.OnAuthoringChange(); });
}

void Engine::EndConstruction() {
  if (--constructionDepth_ > 0) return;
  // Awaken in creation order; a component added by an OnCreate lands at the end of the queue.
  // What the hooks destroy waits until the queue has been walked.
  ++awakening_;
  for (std::size_t i = 0; i < awakeQueue_.size(); ++i) {
    Component* c = awakeQueue_[i];
    if (!c || c->destroyQueued_ || c->created_) continue;
    if (c->Object().ActiveInHierarchy()) Awaken(*c);
  }
  awakeQueue_.clear();
  --awakening_;
  if (CanDestroyNow()) FlushDestroyed();
}

void Engine::ComponentAttached(Component& c) {
  c.serial_ = nextSerial_++;
  if (c.hooks_ & kListCamera) cameras_.push_back(&c);
  if (drawList_ && (c.hooks_ & (kListRenderer | kListDrawPass))) drawList_->Add(c);
  if (constructionDepth_ > 0) {
    awakeQueue_.push_back(&c);
    return;
  }
  if (c.Object().ActiveInHierarchy()) Awaken(c);
}

void Engine::Awaken(Component& c) {
  // A hook that destroys its own object (a duplicate single instance does) must not free the
  // component while it is still being woken: the destroy waits until the hooks are done.
  ++awakening_;
  c.created_ = true;
  CallHook(c, "OnCreate", [&c] { c.OnCreate(); });
  if (!c.destroyQueued_ && c.IsActiveAndEnabled() && !c.enabledCalled_) EnableComponent(c);
  --awakening_;
  if (CanDestroyNow()) FlushDestroyed();
}

void Engine::EnableComponent(Component& c) {
  c.enabledCalled_ = true;
  CallHook(c, "OnEnable", [&c] { c.OnEnable(); });
  if (!c.started_ && !c.startQueued_ && !c.destroyQueued_) {
    c.startQueued_ = true;
    startQueue_.push_back(&c);
  }
}

void Engine::DisableComponent(Component& c) {
  if (!c.enabledCalled_) return;
  c.enabledCalled_ = false;
  CallHook(c, "OnDisable", [&c] { c.OnDisable(); });
}

void Engine::ObjectActivationChanged(SceneObject& root, bool /*wasActive*/) {
  // Pools switch thousands of objects on and off a frame: the walk's stacks are kept and reused
  // (one per nesting level, since a hook may switch other objects), so that allocates nothing.
  thread_local std::deque<std::vector<Transform*>> stacks;
  thread_local std::size_t depth = 0;
  if (stacks.size() <= depth) stacks.emplace_back();
  std::vector<Transform*>& stack = stacks[depth];
  struct Level {
    std::size_t& d;
    std::vector<Transform*>& s;
    ~Level() {
      s.clear();
      --d;
    }
  } level{++depth, stack};
  stack.push_back(&root.Transform());
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    SceneObject& o = t->Object();
    const bool active = o.ActiveInHierarchy();
    // Index-based: a hook may add components to this object.
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
      Component& c = *o.components_[i];
      if (c.destroyQueued_) continue;
      RendererChanged(c);
      SyncEnabled(c, active && c.enabled_);
      if (!active) routines_.StopAll(c);
    }
    const auto& children = t->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }
}

void Engine::ComponentEnabledChanged(Component& c, bool enabled) {
  RendererChanged(c);
  if (c.destroyQueued_) return;
  SyncEnabled(c, enabled && c.Object().ActiveInHierarchy());
}

void Engine::SyncEnabled(Component& c, bool shouldRun) {
  if (shouldRun && !c.enabledCalled_) {
    if (!c.created_) {
      if (constructionDepth_ == 0) Awaken(c);  // a construction scope awakens it when it ends
    } else {
      EnableComponent(c);
    }
  } else if (!shouldRun && c.enabledCalled_) {
    DisableComponent(c);
  }
}

void Engine::DestroyComponentNow(Component& c) {
  DisableComponent(c);
  if (c.created_) CallHook(c, "OnDestroy", [&c] { c.OnDestroy(); });
  routines_.StopAll(c);
  c.MarkDead();
}

void Engine::DestroyNow(SceneObject& object) {
  HierarchyChanged();
  std::vector<SceneObject*> subtree;
  std::vector<Transform*> stack{&object.Transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    subtree.push_back(&t->Object());
    t->Object().destroyQueued_ = true;
    const auto& children = t->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }
  for (SceneObject* o : subtree) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      c.destroyQueued_ = true;
      DestroyComponentNow(c);
    }
    o->MarkDead();
  }
}

void Engine::FlushDestroyed() {
  bool any = false;
  // OnDestroy may destroy more; keep going until nothing is left.
  while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
    any = true;
    std::vector<Component*> comps;
    comps.swap(destroyComponents_);
    for (Component* c : comps) {
      if (c->IsAlive()) DestroyComponentNow(*c);
    }
    std::vector<SceneObject*> objs;
    objs.swap(destroyObjects_);
    for (SceneObject* o : objs) {
      if (o->IsAlive()) DestroyNow(*o);
    }
  }
  if (!any) return;

  auto dead = [](const Component* c) { return c == nullptr || !c->IsAlive(); };
  std::erase_if(updateList_, dead);
  std::erase_if(fixedList_, dead);
  std::erase_if(lateList_, dead);
  std::erase_if(startQueue_, dead);
  std::erase_if(awakeQueue_, dead);

  for (Scene* scene : {active_.get(), kept_.get()}) {
    // Detach the dead from their living parents before anything is freed. A parent is always in
    // its child's scene (an object moves to its parent's), so one scene at a time is safe.
    for (auto& o : scene->objects_) {
      if (!o->IsAlive()) {
        Transform* parent = o->Transform().Parent();
        if (parent && parent->Object().IsAlive()) o->Transform().DetachFromParent();
      } else {
        o->components_.EraseIf([](const Component* c) { return !c->IsAlive(); });
      }
    }
    std::erase_if(scene->roots_, [](const SceneObject* o) { return !o->IsAlive(); });
    std::erase_if(scene->objects_, [](const auto& o) { return !o->IsAlive(); });
  }
}

void Engine::ForEachObject(const std::function<void(SceneObject&)>& fn) const {
  for (const Scene* s : {active_.get(), kept_.get()}) {
    for (SceneObject* o : s->AllObjectsInHierarchyOrder()) fn(*o);
  }
}

}  // namespace engine
