#pragma once
#include "engine/data/type_registry.hpp"

namespace hopfill {

/// Registers the interface components (UIManager, the level panels and labels, GenericTweenUI,
/// the loading bar and the pixel image) with their fields, and the tween enumerations they use.
void RegisterUiTypes(engine::TypeRegistry& registry);

}  // namespace hopfill
