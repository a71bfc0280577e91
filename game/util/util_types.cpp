/*
 * Enters the component in the registry under the string "DebugExamples".
 */
#include "game/util/util_types.hpp"

#include "game/util/debug_examples.hpp"

namespace hopfill {

void RegisterUtilTypes(engine::TypeRegistry& registry) {
  registry.RegisterComponent<DebugExamples>("DebugExamples");
}

}  // namespace hopfill
