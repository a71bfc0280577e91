#include "game/flow/scene_system.hpp"

#include <cstdint>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "game/flow/event_manager.hpp"
#include "game/save/resource.hpp"

namespace hopfill {

namespace {

constexpr float kLogoSeconds = 1.0f;
constexpr float kLoadingSeconds = 0.5f;
constexpr std::int32_t kLoadingSceneIndex = 1;
constexpr std::int32_t kFirstGameScene = 2;

// 32-bit signed arithmetic that wraps, as the level rule is defined.
std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t TruncatedRemainder(std::int32_t x, std::int32_t divisor) {
  if (divisor == 0) return x;
  if (divisor == -1) return 0;  // also keeps INT32_MIN % -1 from trapping
  return x % divisor;           // C++ truncates: the sign is the dividend's
}

}  // namespace

SceneSystem::~SceneSystem() {
  // The hub outlives scenes and engines, and an engine that shuts down runs no OnDisable.
  if (subscribed_) SetEvents(false);
}

std::int32_t SceneSystem::SceneIndexForLevel(std::int32_t level, std::int32_t sceneCount,
                                             bool singleSceneGame) {
  if (singleSceneGame) return kFirstGameScene;
  const std::int32_t gameScenes = WrapAdd(sceneCount, -2);
  return WrapAdd(TruncatedRemainder(WrapAdd(level, -1), gameScenes), kFirstGameScene);
}

std::int32_t SceneSystem::SceneToLoad() const {
  return SceneIndexForLevel(PreferenceManager::CurrentLevel(),
                            engine::Engine::Current().SceneCount(), singleSceneGame);
}

bool SceneSystem::CheckIndex(std::int32_t index) {
  const int count = engine::Engine::Current().SceneCount();
  if (index >= 0 && index < count) return true;
  engine::Log::Error(
      "Level {} has no game scene: index {} is outside the scene list ({} scenes); "
      "staying in this scene",
      PreferenceManager::CurrentLevel(), index, count);
  return false;
}

void SceneSystem::OnCreate() {
  if (!instance) instance = this;
  SetEvents(true);
}

void SceneSystem::OnStart() { SceneLoader(); }

void SceneSystem::OnDisable() {
  if (subscribed_) SetEvents(false);
}

void SceneSystem::SetEvents(bool enable) {
  if (enable) {
    EventManager::OnSceneEnd.Subscribe(this, &SceneSystem::SceneEndSceneSystem);
  } else {
    EventManager::OnSceneEnd.Unsubscribe(this, &SceneSystem::SceneEndSceneSystem);
  }
  subscribed_ = enable;
}

void SceneSystem::SceneLoader() {
  switch (sceneType) {
    case SceneTypes::Logo:
      StartRoutine(LoadLoadingScene());
      break;
    case SceneTypes::Loading:
      StartRoutine(LoadGameScene());
      break;
    case SceneTypes::Game:
      EventManager::SceneStartEvent();
      break;
    case SceneTypes::None:
      break;
  }
}

engine::Routine SceneSystem::LoadLoadingScene() {
  co_await engine::WaitForSeconds{kLogoSeconds};
  engine::Engine::Current().LoadScene(kLoadingSceneIndex);
}

engine::Routine SceneSystem::LoadGameScene() {
  co_await engine::WaitForSeconds{kLoadingSeconds};
  // The level is read now, not when the routine was started.
  const std::int32_t index = SceneToLoad();
  if (!CheckIndex(index)) co_return;
  const auto load = engine::Engine::Current().LoadSceneAsync(index);
  while (!load->IsDone()) {
    const float progress = load->Progress();
    if (progress >= 1.0f) co_return;
    loadingProgress_ = progress;
    co_await engine::WaitForEndOfFrame{};
  }
}

void SceneSystem::LoadLevel() {
  // A scene file played alone is the one being made: Retry, Restart and a win play it again,
  // rather than the list's scene of the stored level.
  if (engine::Engine::Current().ReloadSceneAlone()) return;
  if (interstitialLoadingScene) {
    StartRoutine(LoadGameScene());
    return;
  }
  const std::int32_t index = SceneToLoad();
  if (CheckIndex(index)) engine::Engine::Current().LoadScene(index);
}

void SceneSystem::SceneEndSceneSystem() { LoadLevel(); }
void SceneSystem::RestartGame() { LoadLevel(); }

}  // namespace hopfill
