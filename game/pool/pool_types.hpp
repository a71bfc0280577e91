#pragma once
#include "engine/data/type_registry.hpp"

namespace hopfill {

/// ObjectPool, PoolObject, SpawnerExample and ShapeShredder with their authored fields.
void RegisterPoolTypes(engine::TypeRegistry& registry);

}  // namespace hopfill
