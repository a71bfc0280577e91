#pragma once
// A name-keyed pool: one first-in-first-out queue of switched-off objects per object name.
//
//   GameObject-like use:   SceneObject& b = ObjectPool::Instance->GetSceneObject(bulletTemplate);
//                          ...
//                          ObjectPool::Instance->PoolSceneObject(b);   // off, queued as "Bullet"
//
// A template's name here is the name of the object it builds (a template file's root name), so a
// copy and every other object of that name share one queue. Any object may be pooled; its name
// alone decides the queue. The pool never destroys, caps or shrinks. Objects destroyed from
// outside while queued are skipped.
#include <deque>
#include <map>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/object.hpp"

namespace hopfill {

class ObjectPool : public engine::Component {
 public:
  /// The registered pool: the first live one created (a destroyed one counts as absent).
  static inline engine::Ref<ObjectPool> Instance;

  /// The object queued first under the template's name, switched on; else a new copy of the
  /// template, named exactly like it (the copy is not switched on by the pool).
  engine::SceneObject& GetSceneObject(const engine::ObjectTemplate& tmpl);
  /// Queues `obj` under its own name (a queue is made on first use) and switches it off.
  void PoolSceneObject(engine::SceneObject& obj);

  /// How many objects wait under `name` (0 for a name never used).
  [[nodiscard]] int QueuedCount(const std::string& name) const;
  /// Every queue's length by name (for the state dump).
  [[nodiscard]] std::map<std::string, int> QueueLengths() const;

  void OnCreate() override;

 private:
  /// A copy of `tmpl` given exactly the name `name` (the template's).
  engine::SceneObject& CreateNewObject(const engine::ObjectTemplate& tmpl, const std::string& name);
  /// The name of the object `tmpl` builds, learnt once per template file (every time for a
  /// template without a name).
  const std::string& TemplateName(const engine::ObjectTemplate& tmpl);

  std::map<std::string, std::deque<engine::Ref<engine::SceneObject>>, std::less<>> objectPool;
  std::map<std::string, std::string, std::less<>> templateNames_;  // template file -> root name
  std::string unnamedTemplateName_;  // the last one learnt of a template without a name
};

}  // namespace hopfill
