#include "game/pool/object_pool.hpp"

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
      engine::SceneObject* o = queue.front().Get();
      queue.pop_front();
      if (o && !o->IsDestroyQueued()) {
        o->SetActive(true);
        return *o;
      }
    }
  }
  return CreateNewObject(tmpl, name);
}

engine::SceneObject& ObjectPool::CreateNewObject(const engine::ObjectTemplate& tmpl,
                                                 const std::string& name) {
  engine::SceneObject& copy = pool_detail::BuildCopy(tmpl);
  copy.SetName(name);
  return copy;
}

void ObjectPool::PoolSceneObject(engine::SceneObject& obj) {
  objectPool[obj.Name()].emplace_back(obj);
  obj.SetActive(false);
}

int ObjectPool::QueuedCount(const std::string& name) const {
  const auto it = objectPool.find(name);
  return it == objectPool.end() ? 0 : static_cast<int>(it->second.size());
}

std::map<std::string, int> ObjectPool::QueueLengths() const {
  std::map<std::string, int> out;
  for (const auto& [name, queue] : objectPool) out[name] = static_cast<int>(queue.size());
  return out;
}

}  // namespace hopfill
