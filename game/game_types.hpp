#pragma once
// The one place that registers every type the game's data files can name. Each subsystem has its
// own register function (RegisterBoardTypes, RegisterSaveTypes, ...) and adds one call here.
#include "engine/data/type_registry.hpp"

namespace hopfill {

/// Registers the engine's own types and then every game subsystem's types.
void RegisterGameTypes(engine::TypeRegistry& registry);

}  // namespace hopfill
