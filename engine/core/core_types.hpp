#pragma once
// The authored types of the core room: a renderer's mesh and material, and the camera.
// Object placement (position, rotation, scale) belongs to every object of a file, not to a type.

namespace engine {

class TypeRegistry;

void RegisterCoreTypes(TypeRegistry& registry);

}  // namespace engine
