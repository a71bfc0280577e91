#pragma once
#include "engine/io/type_registry.hpp"

namespace hopfill {

/// Registers DebugExamples.
void RegisterUtilTypes(engine::TypeRegistry& registry);

}  // namespace hopfill
