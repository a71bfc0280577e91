#pragma once
// Buttons that move between scenes without raising any event: RestartButton reloads the current
// level's scene; SceneCanvasManager and TestSceneLoader form a test path that steps to the next
// scene of the list.
#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "game/util/static_instance.hpp"

namespace engine {
class Button;
}

namespace hopfill {

/// On a button's object: a click reloads the current level's scene through the registered scene
/// system (with its interstitial pause when it has one). The stored level is left alone.
class RestartButton : public engine::Component {
 public:
  void OnCreate() override;

 private:
  void RestartLevel();
  engine::Ref<engine::Button> _restartButton;
};

/// Kept alive across scene loads, one per run.
class TestSceneLoader : public PersistentSingleton<TestSceneLoader> {
 public:
  /// Loads the scene after the active one, directly; past the end of the list the load is
  /// refused with an error line (no wrap-around).
  void LoadNextScene();
};

class SceneCanvasManager : public engine::Component {
 public:
  engine::Ref<engine::Button> nextButton;  // none: nothing is wired

  void OnStart() override;
};

}  // namespace hopfill
