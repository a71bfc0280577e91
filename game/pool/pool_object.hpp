#pragma once
// The ready-made poolable component: a stack pool binds it on every Pull, and switching its
// object off sends it back to that pool.
#include <functional>

#include "engine/core/component.hpp"
#include "game/pool/object_pool_vask.hpp"

namespace hopfill {

class PoolObject : public engine::Component, public IPoolable<PoolObject> {
 public:
  /// Remembers where to go back to (the pool that handed it out last).
  void Initialize(std::function<void(PoolObject&)> returnAction) override;
  /// Goes back through the remembered callback; nothing before the first Initialize.
  /// A return already under way is not repeated: the pool switches the object off, and that
  /// switch-off does not push it a second time.
  void ReturnToPool() override;

  /// Switched off (by anything): back to its pool. Not when its object is being destroyed: a
  /// pool must not keep an object that is about to go.
  void OnDisable() override;

 private:
  std::function<void(PoolObject&)> returnToPool;
  bool returning_ = false;
};

}  // namespace hopfill
