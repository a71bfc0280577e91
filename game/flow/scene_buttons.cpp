/*
 * Wires button clicks to scene loads. Both click handlers look up their target when clicked, not
 * when wired, so a missing scene system or loader costs a warning at the click and nothing before
 * it.
 */
#include "game/flow/scene_buttons.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/button.hpp"
#include "game/flow/scene_system.hpp"

namespace hopfill {

void RestartButton::OnCreate() {
  _restartButton = GetComponent<engine::Button>();
  if (!_restartButton) {
    engine::Log::Warning("RestartButton on {}: its object has no Button", Transform().Path());
    return;
  }
  _restartButton->OnClick().AddListener(*this, &RestartButton::RestartLevel);
}

void RestartButton::RestartLevel() {
  if (SceneSystem* s = SceneSystem::instance.Get()) {
    s->LoadLevel();
  } else {
    engine::Log::Warning("RestartButton on {}: no scene system is registered", Transform().Path());
  }
}

void TestSceneLoader::LoadNextScene() {
  engine::Engine& e = Object().OwnerEngine();
  // Goes by the active scene's index, not the stored level: from scene 2 it asks for scene 3.
  e.LoadScene(e.ActiveSceneIndex() + 1);
}

void SceneCanvasManager::OnStart() {
  if (!nextButton) return;
  // Captures nothing, so the listener does not depend on this component staying alive.
  nextButton->OnClick().AddListener([] {
    if (TestSceneLoader* loader = TestSceneLoader::Instance()) {
      loader->LoadNextScene();
    } else {
      engine::Log::Warning("The next-scene button needs a TestSceneLoader, and there is none");
    }
  });
}

}  // namespace hopfill
