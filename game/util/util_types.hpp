#pragma once
#include "engine/data/type_registry.hpp"

namespace hopfill {

/// Registers DebugExamples.
void RegisterUtilTypes(engine::TypeRegistry& registry);

}  // namespace hopfill
