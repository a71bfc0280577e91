#pragma once
// A typed stack pool of components: `Pull` hands out the object returned last (or makes a new one
// from the template when the stack is empty), `Push` takes one back and switches it off. Objects
// of a `PoolObject` kind go back by themselves when they are switched off (see pool_object.hpp).
//
//   ObjectPoolVask<PoolObject> cubes(cubeTemplate, 20);   // 20 made up front, switched off
//   PoolObject& c = cubes.Pull(spawnPoint);               // on, at the spawn point
//   c.Object().SetActive(false);                           // back on the stack
//
// The pool never destroys, caps or shrinks: it grows by one object whenever it is pulled empty.
// It keeps weak references, so an object destroyed from outside while pooled (or only queued for
// destruction at the end of the frame) is skipped by Pull. An object waits in one pool at most
// once: returned twice, it is handed out once; pushed into another pool, it waits there alone.
// A pool may go before the objects it handed out: their return then only switches them off.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/scene_object.hpp"

namespace hopfill {

/// Something that hands out T and takes it back.
template <typename T>
class IPool {
 public:
  virtual ~IPool() = default;
  virtual T& Pull() = 0;
  virtual void Push(T& t) = 0;
};

template <typename T>
class ObjectPoolVask;

namespace pool_detail {

/// Live pools by slot and generation: the return callbacks a pool gives its objects carry only
/// this id, so they fit a std::function without allocating and read as stale once the pool goes.
struct PoolId {
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;
  friend bool operator==(const PoolId&, const PoolId&) = default;
};

/// Where an object waits now: the pool and which of its pushes put it there. A stack entry
/// whose ticket is not its object's current one is stale (pulled since, or pushed elsewhere), so
/// an object is handed out once however many entries name it, and found in O(1).
struct PoolTicket {
  PoolId pool;  // slot 0: waits in no pool
  std::uint64_t push = 0;
  friend bool operator==(const PoolTicket&, const PoolTicket&) = default;
};

}  // namespace pool_detail

/// An object that knows how to go back to the pool it came from.
template <typename T>
class IPoolable {
 public:
  virtual ~IPoolable() = default;
  virtual void Initialize(std::function<void(T&)> returnAction) = 0;
  virtual void ReturnToPool() = 0;

 private:
  template <typename>
  friend class ObjectPoolVask;
  pool_detail::PoolTicket poolTicket_;
};

namespace pool_detail {
PoolId RegisterPool(void* pool);
void UnregisterPool(PoolId id);
/// The pool of a live id; null once it has gone.
void* FindPool(PoolId id);

/// The objects whose switch-off a Push is doing now. Their own return hooks must not push them
/// again, into this pool or the one that handed them out.
class PushScope {
 public:
  explicit PushScope(const void* object);
  ~PushScope();
  PushScope(const PushScope&) = delete;
  PushScope& operator=(const PushScope&) = delete;
  [[nodiscard]] static bool Pushing(const void* object);
};

/// A copy of a template with the template's own placement (Engine::Instantiate places it).
engine::SceneObject& BuildCopy(const engine::ObjectTemplate& tmpl);

}  // namespace pool_detail

template <typename T>
class ObjectPoolVask : public IPool<T> {
  static_assert(std::is_base_of_v<engine::Component, T> && std::is_base_of_v<IPoolable<T>, T>,
                "ObjectPoolVask<T> needs a component type that implements IPoolable<T>");

 public:
  using Callback = std::function<void(T&)>;

  /// Makes `numToSpawn` objects up front (none for 0 or less), each pushed and switched off.
  /// The template must build an object with a T component.
  ObjectPoolVask(engine::ObjectTemplate pooledObject, int numToSpawn)
      : ObjectPoolVask(std::move(pooledObject), nullptr, nullptr, numToSpawn) {}
  ObjectPoolVask(engine::ObjectTemplate pooledObject, Callback pullObject, Callback pushObject,
                 int numToSpawn)
      : pullObject(std::move(pullObject)),
        pushObject(std::move(pushObject)),
        objectTemplate(std::move(pooledObject)),
        id_(pool_detail::RegisterPool(this)) {
    for (int i = 0; i < numToSpawn; ++i) {
      T& t = MakeOne();
      Enter(t);
      t.Object().SetActive(false);
    }
  }
  ~ObjectPoolVask() override { pool_detail::UnregisterPool(id_); }
  ObjectPoolVask(const ObjectPoolVask&) = delete;
  ObjectPoolVask& operator=(const ObjectPoolVask&) = delete;

  /// How many objects Pull can hand out before it makes a new one.
  [[nodiscard]] int PooledCount() const {
    int n = 0;
    for (const Entry& e : pooledObjects) n += Waiting(e) ? 1 : 0;
    return n;
  }

  /// The object pushed last (a new one when none is left), switched on and bound to this pool;
  /// the pull callback sees it before anything else touches it.
  T& Pull() override {
    T* t = nullptr;
    while (!t && !pooledObjects.empty()) {
      if (Waiting(pooledObjects.back())) t = pooledObjects.back().object.Get();
      pooledObjects.pop_back();
    }
    if (t) {
      t->poolTicket_ = {};
    } else {
      t = &MakeOne();
    }
    t->Object().SetActive(true);
    const pool_detail::PoolId id = id_;
    t->Initialize([id](T& back) {
      if (pool_detail::PushScope::Pushing(&back)) return;  // already on its way into a pool
      if (void* p = pool_detail::FindPool(id)) static_cast<ObjectPoolVask*>(p)->Push(back);
    });
    if (pullObject) pullObject(*t);
    return *t;
  }
  T& Pull(const engine::Vec3& position) {
    T& t = Pull();
    t.Transform().SetPosition(position);
    return t;
  }
  T& Pull(const engine::Vec3& position, const engine::Quat& rotation) {
    T& t = Pull(position);
    t.Transform().SetRotation(rotation);
    return t;
  }
  engine::SceneObject& PullSceneObject() { return Pull().Object(); }
  engine::SceneObject& PullSceneObject(const engine::Vec3& position) {
    return Pull(position).Object();
  }
  engine::SceneObject& PullSceneObject(const engine::Vec3& position, const engine::Quat& rotation) {
    return Pull(position, rotation).Object();
  }

  /// Takes any T (from this pool or not): onto the stack, the push callback, then switched off.
  /// One that waits here already stays where it is (it is only switched off again); one that
  /// waits in another pool leaves that one.
  void Push(T& t) override {
    // Its ticket names this pool only while its entry is on the stack: a Pull clears it, a push
    // elsewhere replaces it.
    if (t.poolTicket_.pool == id_) {
      const pool_detail::PushScope scope(&t);
      t.Object().SetActive(false);
      return;
    }
    Enter(t);
    if (pushObject) pushObject(t);
    // Switching it off runs its return hook, which must not push it a second time.
    const pool_detail::PushScope scope(&t);
    t.Object().SetActive(false);
  }

 protected:
  /// A stack entry: the object and the ticket its push gave it.
  struct Entry {
    engine::Ref<T> object;
    std::uint64_t push = 0;
  };

  Callback pullObject;
  Callback pushObject;
  std::vector<Entry> pooledObjects;  // the top is the back; stale entries are skipped
  engine::ObjectTemplate objectTemplate;

 private:
  /// Whether the entry's object can be handed out: alive, not going at the end of the frame, and
  /// waiting by this very push.
  [[nodiscard]] bool Waiting(const Entry& e) const {
    const T* t = e.object.Get();
    return t && !t->Object().IsDestroyQueued() &&
           t->poolTicket_ == pool_detail::PoolTicket{id_, e.push};
  }
  void Enter(T& t) {
    t.poolTicket_ = {id_, ++pushes_};
    pooledObjects.push_back({engine::Ref<T>(t), pushes_});
  }

  T& MakeOne() {
    engine::SceneObject& o = pool_detail::BuildCopy(objectTemplate);
    T* t = o.GetComponent<T>();
    HOPFILL_ASSERT(t != nullptr, "A stack pool's template has no component of the pool's type");
    return *t;
  }

  pool_detail::PoolId id_;
  std::uint64_t pushes_ = 0;
};

}  // namespace hopfill
