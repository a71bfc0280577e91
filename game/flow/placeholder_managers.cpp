/*
 * Holds the store's object in place through the hub's ResetTransform.
 */
#include "game/flow/placeholder_managers.hpp"

#include "game/flow/event_manager.hpp"

namespace hopfill {

void StoreManager::OnUpdate() { EventManager::ResetTransform(Transform()); }

}  // namespace hopfill
