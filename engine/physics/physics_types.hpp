#pragma once
// The authored types of physics: bodies and their box and sphere colliders.

namespace engine {

class TypeRegistry;

void RegisterPhysicsTypes(TypeRegistry& registry);

}  // namespace engine
