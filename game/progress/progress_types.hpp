#pragma once
// Registers the progress types: the results save, the won result line and the level map.
namespace engine {
class TypeRegistry;
}

namespace hopfill {

void RegisterProgressTypes(engine::TypeRegistry& registry);

}  // namespace hopfill
