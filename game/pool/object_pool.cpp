#include "game/pool/object_pool.hpp"

#include <algorithm>

#include "engine/core/scene_object.hpp"
#include "game/pool/object_pool_vask.hpp"

namespace hopfill {

void ObjectPool::OnCreate() {
  if (!Instance) Instance = this;
}

const std::string& ObjectPool::TemplateName(const engine::ObjectTemplate& tmpl) {
  if (const auto it = templateNames_.find(tmpl.name); it != templateNames_.end()) return it->second;
  // A template knows the name of what it builds only by building it: build one switched off
  // inside a construction scope, so none of its hooks runs, read the name and let it go.
  HOPFILL_ASSERT(static_cast<bool>(tmpl.build), "A pool was given a template without a builder");
  engine::Engine& e = Object().OwnerEngine();
  engine::SceneObject* probe = nullptr;
  {
    engine::Engine::ConstructionScope scope(e);
    probe = &tmpl.build(e, e.ActiveScene());
    probe->SetActive(false);
  }
  std::string name = probe->Name();
  e.Destroy(*probe);
  // A template made in code may have no name of its own to remember it by: ask it every time.
  if (tmpl.name.empty()) {
    unnamedTemplateName_ = std::move(name);
    return unnamedTemplateName_;
  }
  return templateNames_.emplace(tmpl.name, std::move(name)).first->second;
}

engine::SceneObject& ObjectPool::GetSceneObject(const engine::ObjectTemplate& tmpl) {
  const std::string name = TemplateName(tmpl);
  if (const auto it = objectPool.find(name); it != objectPool.end()) {
    auto& queue = it->second;
    while (!queue.empty()) {
      const Entry e = queue.front();
      queue.pop_front();
      if (!Waiting(e)) {
        // An object gone while it waited leaves no trace (an address reused since has its own).
        const auto it = latest_.find(e.object.Raw());
        if (!e.object && it != latest_.end() && it->second == e.queueing) latest_.erase(it);
        continue;
      }
      engine::SceneObject* o = e.object.Get();
      latest_.erase(o);
      o->SetActive(true);
      return *o;
    }
  }
  return CreateNewObject(tmpl, name);
}

bool ObjectPool::Waiting(const Entry& e) const {
  const engine::SceneObject* o = e.object.Get();
  if (!o || o->IsDestroyQueued()) return false;
  const auto it = latest_.find(o);
  return it != latest_.end() && it->second == e.queueing;
}

engine::SceneObject& ObjectPool::CreateNewObject(const engine::ObjectTemplate& tmpl,
                                                 const std::string& name) {
  engine::SceneObject& copy = pool_detail::BuildCopy(tmpl);
  copy.SetName(name);
  return copy;
}

void ObjectPool::PoolSceneObject(engine::SceneObject& obj) {
  auto& queue = objectPool[obj.Name()];
  const auto it = latest_.find(&obj);
  // Waiting already under this name: it keeps its place. Under an older name, or an entry of an
  // object that has gone from this address: the new entry makes the old one stale.
  const bool waitsHere =
      it != latest_.end() && std::any_of(queue.begin(), queue.end(), [&](const Entry& e) {
        return e.queueing == it->second && Waiting(e);
      });
  if (!waitsHere) {
    latest_[&obj] = ++queueings_;
    queue.push_back({engine::Ref<engine::SceneObject>(obj), queueings_});
  }
  obj.SetActive(false);
}

int ObjectPool::QueuedCount(const std::string& name) const {
  const auto it = objectPool.find(name);
  if (it == objectPool.end()) return 0;
  return static_cast<int>(std::count_if(it->second.begin(), it->second.end(),
                                        [this](const Entry& e) { return Waiting(e); }));
}

std::map<std::string, int> ObjectPool::QueueLengths() const {
  std::map<std::string, int> out;
  for (const auto& [name, queue] : objectPool) out[name] = QueuedCount(name);
  return out;
}

}  // namespace hopfill
