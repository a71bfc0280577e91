#pragma once
// Every engine room's authored types in one call, as game/game_types does for the game's rooms:
// the data room reads files by the registry and knows none of the types that fill it.

namespace engine {

class TypeRegistry;

/// Registers the core (renderer, camera), interface and physics types, in that order.
void RegisterEngineTypes(TypeRegistry& registry);

}  // namespace engine
