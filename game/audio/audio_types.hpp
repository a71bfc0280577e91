#pragma once
#include "engine/data/type_registry.hpp"

namespace hopfill {

/// Registers the sound components (the on-screen switches) with their fields.
void RegisterAudioTypes(engine::TypeRegistry& registry);

}  // namespace hopfill
