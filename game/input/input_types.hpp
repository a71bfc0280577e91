#pragma once
#include "engine/data/type_registry.hpp"

namespace hopfill {

/// InputManagerExample, JoystickMovement and the example movers with their fields.
void RegisterInputTypes(engine::TypeRegistry& registry);

}  // namespace hopfill
