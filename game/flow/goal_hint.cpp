/*
 * Swaps the controls line's words for the goal hint, once at start.
 */
#include "game/flow/goal_hint.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "game/flow/scene_system.hpp"
#include "game/ui/controls_hint.hpp"

namespace hopfill {

bool GoalHint::InFirstLevel() {
  const engine::Engine& e = engine::Engine::Current();
  const SceneSystem* flow = SceneSystem::instance.Get();
  // Compares scenes, not levels: in a list of 5 scenes, level 4 gives (4 - 1) % 3 + 2 = 2, the
  // same scene as level 1.
  return e.ActiveSceneIndex() ==
         SceneSystem::SceneIndexForLevel(1, e.SceneCount(), flow && flow->singleSceneGame);
}

void GoalHint::OnStart() {
  if (!InFirstLevel()) return;
  if (!controls) controls = GetComponent<ControlsHint>();
  if (!controls) return;
  controls->SetTexts(keysText, touchText);
  shown_ = true;
}

}  // namespace hopfill
