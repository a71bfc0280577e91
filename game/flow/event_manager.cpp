/*
 * Defined out of line so that the header can do with a forward declaration of engine::Transform.
 */
#include "game/flow/event_manager.hpp"

#include "engine/core/math.hpp"
#include "engine/core/transform.hpp"

namespace hopfill {

void EventManager::ResetTransform(engine::Transform& trans) {
  trans.SetPosition(engine::Vec3(0.0f));
  trans.SetLocalRotation(engine::QuatIdentity());
}

}  // namespace hopfill
