#pragma once
#include "engine/data/type_registry.hpp"

namespace hopfill {

/// Registers Direction, PlayerController, RecordedStage, RecordedPlayer, RecordedPlayerColoring and
/// LerpFollower. What play changes on its own (positions, flags, the visited list) is dumped but
/// never read or written back; what a designer sets is read, dumped and written back.
void RegisterMoverTypes(engine::TypeRegistry& registry);

}  // namespace hopfill
