#pragma once
// The level-design tools' authored types: ScanlineFill and FakeFill.
#include "engine/data/type_registry.hpp"

namespace hopfill {

void RegisterToolTypes(engine::TypeRegistry& registry);

}  // namespace hopfill
