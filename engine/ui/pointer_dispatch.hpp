#pragma once
// Delivering a pointer event to an object's components, shared by the UI's event system and the
// presses on 3D objects through the camera's ray.
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace engine {

class Engine;
class SceneObject;

using PointerHook = void (Component::*)(const PointerEvent&);

/// The nearest object from `hit` up through its parents with an enabled component that
/// overrides a hook of `flag`; null when there is none.
[[nodiscard]] SceneObject* PointerHandlerOf(SceneObject* hit, std::uint32_t flag);

/// Calls `hook` (named `hookName` in the log) on every enabled component of `target`, when it is
/// live. A handler may add or destroy components or switch objects off, so the list is copied and
/// each one checked before its call; what a handler throws is caught and logged by the engine, as
/// for every other hook, and the rest still hear the event.
void SendPointerEvent(Engine& engine, const Ref<SceneObject>& target, PointerHook hook,
                      const char* hookName, const PointerEvent& e);

}  // namespace engine
