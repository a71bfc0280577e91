#include "game/game_types.hpp"

#include "game/board/board_types.hpp"
#include "game/movers/mover_types.hpp"
#include "game/save/resource.hpp"
#include "game/tools/tool_types.hpp"

namespace hopfill {

void RegisterGameTypes(engine::TypeRegistry& registry) {
  engine::RegisterEngineTypes(registry);
  // One line per subsystem, e.g. RegisterBoardTypes(registry);
  RegisterSaveTypes(registry);
  RegisterBoardTypes(registry);
  RegisterMoverTypes(registry);
  RegisterToolTypes(registry);
}

}  // namespace hopfill
