/*
 * Finds the object that should hear a pointer event, by climbing from the hit object, and delivers
 * the event to its components.
 */
#include "engine/ui/pointer_dispatch.hpp"

#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"

namespace engine {

SceneObject* PointerHandlerOf(SceneObject* hit, std::uint32_t flag) {
  for (Transform* t = hit ? &hit->Transform() : nullptr; t; t = t->Parent()) {
    for (const auto& c : t->Object().Components()) {
      if ((c->Hooks() & flag) && c->IsActiveAndEnabled()) return &t->Object();
    }
  }
  return nullptr;
}

void SendPointerEvent(Engine& engine, const Ref<SceneObject>& target, PointerHook hook,
                      const char* hookName, const PointerEvent& e) {
  // Targets are kept from the press to the release, so one may have been destroyed or switched off
  // since; it then hears nothing more, not even the up.
  if (!target || !target->ActiveInHierarchy() || target->IsDestroyQueued()) return;
  std::vector<Ref<Component>> list;
  list.reserve(target->Components().size());
  for (const auto& c : target->Components()) list.emplace_back(c);
  for (const Ref<Component>& c : list) {
    if (!c || !c->IsActiveAndEnabled()) continue;
    Component& component = *c.Get();
    engine.CallHook(component, hookName, [&] { (component.*hook)(e); });
  }
}

}  // namespace engine
