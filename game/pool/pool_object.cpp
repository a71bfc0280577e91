#include "game/pool/pool_object.hpp"

#include <utility>

namespace hopfill {

void PoolObject::Initialize(std::function<void(PoolObject&)> returnAction) {
  returnToPool = std::move(returnAction);
}

void PoolObject::ReturnToPool() {
  if (!returnToPool || returning_) return;
  returning_ = true;
  // A pool's own callback does not throw; a custom one may, and must not leave the guard set.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{returning_};
  returnToPool(*this);
}

void PoolObject::OnDisable() {
  if (Object().IsDestroyQueued()) return;
  ReturnToPool();
}

}  // namespace hopfill
