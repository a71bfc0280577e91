/*
 * Passes one registry through the core, interface and physics rooms in turn; the call order sets
 * the order Types() lists them.
 */
#include "engine/engine_types.hpp"

#include "engine/core/core_types.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/ui/ui_types.hpp"

namespace engine {

void RegisterEngineTypes(TypeRegistry& registry) {
  RegisterCoreTypes(registry);
  RegisterUiTypes(registry);
  RegisterPhysicsTypes(registry);
}

}  // namespace engine
