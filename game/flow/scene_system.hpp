#pragma once
// The scene flow: logo (index 0) -> loading (index 1) -> the current level's game scene (2 and
// up), and at every scene end the game scene of the level then stored.
//
// Every scene holds one SceneSystem whose authored sceneType says what the scene is. Before the
// scene's first frame it runs the step of its kind:
//   Logo     wait 1 s of game time, then load the loading scene (index 1)
//   Loading  wait 0.5 s of game time, then load the level's game scene in the background,
//            updating loadingProgress once a frame until it is in
//   Game     raise OnSceneStart (before any other component of the scene starts)
//   None     nothing
// The waits count scaled time, so they stand still while the time scale is 0 (the social SDK's
// screens covering the game). A routine belongs to the scene being left and ends with it.
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/routine/routine.hpp"

namespace hopfill {

enum class SceneTypes : std::int32_t { None = 0, Logo = 1, Loading = 2, Game = 3 };

class SceneSystem : public engine::Component {
 public:
  // Its OnSceneStart comes before the board builder's start.
  static constexpr int kExecutionOrder = -200;

  ~SceneSystem() override;

  bool hasTutorial = false;  // = false; carried for scene data, read by nothing
  bool interstitialLoadingScene =
      false;                     // = false; true: LoadLevel waits 0.5 s and loads in the background
  bool singleSceneGame = false;  // = false; true: every level plays the scene at index 2
  SceneTypes sceneType = SceneTypes::None;

  /// The registered scene system: the first live one; absent once it has gone with its scene.
  static inline engine::Ref<SceneSystem> instance;

  /// The background load's progress, 0..1, as last read (once a frame while it runs); 0 until a
  /// background load starts. A loading bar binds to it.
  [[nodiscard]] float LoadingProgress() const { return loadingProgress_; }

  void OnCreate() override;
  void OnStart() override;
  void OnDisable() override;

  /// Handler of OnSceneEnd: LoadLevel().
  void SceneEndSceneSystem();
  /// LoadLevel(); the UI manager's restart button calls it.
  void RestartGame();
  /// The current level's game scene, directly or (interstitialLoadingScene) after 0.5 s in the
  /// background. An index outside the scene list is refused with an error line, and the scene
  /// stays. A scene played alone (--scene FILE) is loaded again instead.
  void LoadLevel();

  /// The scene index of the current level's game scene (the stored "CurrentLevel").
  [[nodiscard]] std::int32_t SceneToLoad() const;
  /// The rule behind SceneToLoad: 2 for a single-scene game, else remainder(level - 1, G) + 2 with
  /// G = sceneCount - 2, a truncated remainder (the dividend's sign) with remainder(x, 0) = x and
  /// remainder(x, -1) = 0, all in wrapping 32-bit arithmetic.
  [[nodiscard]] static std::int32_t SceneIndexForLevel(std::int32_t level, std::int32_t sceneCount,
                                                       bool singleSceneGame);

 private:
  void SetEvents(bool enable);
  void SceneLoader();
  engine::Routine LoadLoadingScene();
  engine::Routine LoadGameScene();
  /// Whether `index` is in the scene list; an error line when not.
  static bool CheckIndex(std::int32_t index);

  float loadingProgress_ = 0;
  bool subscribed_ = false;
};

}  // namespace hopfill
