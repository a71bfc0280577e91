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
// outside while queued, or queued for destruction at the end of the frame, are skipped. An object
// waits once: pooled again, it stays where it waits, or (renamed since) moves to its new name.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>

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

  /// How many objects under `name` can be handed out (0 for a name never used).
  [[nodiscard]] int QueuedCount(const std::string& name) const;
  /// Every queue's count of objects that can be handed out, by name (for the state dump).
  [[nodiscard]] std::map<std::string, int> QueueLengths() const;

  void OnCreate() override;

 private:
  /// A copy of `tmpl` given exactly the name `name` (the template's).
  engine::SceneObject& CreateNewObject(const engine::ObjectTemplate& tmpl, const std::string& name);
  /// The name of the object `tmpl` builds, learnt once per template file (every time for a
  /// template without a name).
  const std::string& TemplateName(const engine::ObjectTemplate& tmpl);

  /// A queue entry: the object and which of the pool's queueings put it there.
  struct Entry {
    engine::Ref<engine::SceneObject> object;
    std::uint64_t queueing = 0;
  };
  /// Whether the entry can be handed out: alive, not going at the end of the frame, and the
  /// object's latest queueing in this pool (an older entry is stale).
  [[nodiscard]] bool Waiting(const Entry& e) const;

  std::map<std::string, std::deque<Entry>, std::less<>> objectPool;
  // The latest queueing of each waiting object. Keyed by address: an entry counts only while its
  // object is alive, so an address reused by a new object never matches an old entry.
  std::unordered_map<const engine::SceneObject*, std::uint64_t> latest_;
  std::uint64_t queueings_ = 0;
  std::map<std::string, std::string, std::less<>> templateNames_;  // template file -> root name
  std::string unnamedTemplateName_;  // the last one learnt of a template without a name
};

}  // namespace hopfill
