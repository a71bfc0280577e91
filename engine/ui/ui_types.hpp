#pragma once
// The authored types of the interface: layout rectangles, canvases, images, text labels and
// buttons with their click listeners.

namespace engine {

class TypeRegistry;

void RegisterUiTypes(TypeRegistry& registry);

}  // namespace engine
