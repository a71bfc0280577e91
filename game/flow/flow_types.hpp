#pragma once
#include "engine/data/type_registry.hpp"

namespace hopfill {

/// Registers the game-flow types: SceneTypes, GameManager, SceneSystem, SDKManager, the scene
/// buttons, the placeholder managers, the event assets and the click-me pair, LevelGoal and
/// MoveCounter. Runtime state (loadingProgress, a goal's state, the move count) is dumped, never
/// read.
void RegisterFlowTypes(engine::TypeRegistry& registry);

}  // namespace hopfill
