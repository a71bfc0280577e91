#include "game/game_types.hpp"

namespace hopfill {

void RegisterGameTypes(engine::TypeRegistry& registry) {
  engine::RegisterEngineTypes(registry);
  // One line per subsystem, e.g. RegisterBoardTypes(registry);
}

}  // namespace hopfill
