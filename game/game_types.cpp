/*
 * Gathers the type registrations of the engine and the game's subsystems into one registry, which
 * is handed by reference from call to call so that they all add to the same object.
 */
#include "game/game_types.hpp"

#include "engine/engine_types.hpp"
#include "game/audio/audio_types.hpp"
#include "game/board/board_types.hpp"
#include "game/flow/flow_types.hpp"
#include "game/input/input_types.hpp"
#include "game/movers/mover_types.hpp"
#include "game/pool/pool_types.hpp"
#include "game/progress/progress_types.hpp"
#include "game/save/resource.hpp"
#include "game/ui/ui_types.hpp"
#include "game/util/util_types.hpp"
#include "game/tools/tool_types.hpp"

namespace hopfill {

void RegisterGameTypes(engine::TypeRegistry& registry) {
  engine::RegisterEngineTypes(registry);
  // One line per subsystem, e.g. RegisterBoardTypes(registry);
  RegisterSaveTypes(registry);
  // A new subsystem needs both its types header included above and a call in this list.
  RegisterBoardTypes(registry);
  RegisterMoverTypes(registry);
  RegisterFlowTypes(registry);
  RegisterUiTypes(registry);
  RegisterUtilTypes(registry);
  RegisterInputTypes(registry);
  RegisterPoolTypes(registry);
  RegisterToolTypes(registry);
  RegisterAudioTypes(registry);
  RegisterProgressTypes(registry);
}

}  // namespace hopfill
