/*
 * Ties the social SDK's start-up and the level log lines to one component's life. OnCreate
 * subscribes to the two scene events, then either activates the app or starts the SDK, which
 * reports back through InitCallback. After that the events drive the logging: a scene start writes
 * the stored level, and a scene end asks the GameManager for the outcome and picks the win or the
 * fail line. The subscribed_ flag is shared by OnDisable and the destructor, so whichever runs
 * first removes the handlers and the other does nothing.
 */
#include "game/flow/sdk_manager.hpp"

#include <cstdint>

#include "engine/core/format.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/sdk/social_sdk.hpp"
#include "game/flow/event_manager.hpp"
#include "game/flow/game_manager.hpp"
#include "game/save/resource.hpp"

namespace hopfill {

namespace {

constexpr int kLevelDigits = 3;  // "{0:D3}"

void WriteLevelLine(const char* prefix, std::int64_t level) {
  engine::Log::Info("{}{}", prefix, engine::PadDigits(level, kLevelDigits));
}

}  // namespace

SDKManager::~SDKManager() {
  // The hub outlives scenes and engines, and an engine that shuts down runs no OnDisable.
  if (subscribed_) SetEvents(false);
}

void SDKManager::OnCreate() {
  if (!instance) instance = this;
  SetEvents(true);
  engine::sdk::SocialSdk& sdk = engine::sdk::Current();
  // The SDK outlasts a scene, so a manager created later can find it started; it then reports the
  // activation only and does not call Init again.
  if (sdk.IsInitialized()) {
    sdk.ActivateApp();
    return;
  }
  sdk.Init(&SDKManager::InitCallback, &SDKManager::OnHideGame);
}

void SDKManager::OnDisable() {
  if (subscribed_) SetEvents(false);
}

void SDKManager::SetEvents(bool enable) {
  if (enable) {
    EventManager::OnSceneStart.Subscribe(this, &SDKManager::SceneStartSDKManager);
    EventManager::OnSceneEnd.Subscribe(this, &SDKManager::SceneEndSDKManager);
  } else {
    EventManager::OnSceneStart.Unsubscribe(this, &SDKManager::SceneStartSDKManager);
    EventManager::OnSceneEnd.Unsubscribe(this, &SDKManager::SceneEndSDKManager);
  }
  subscribed_ = enable;
}

void SDKManager::SceneStartSDKManager() {
  WriteLevelLine("Event Debug Level Start Level_", PreferenceManager::CurrentLevel());
}

void SDKManager::SceneEndSDKManager() {
  const GameManager* state = GameManager::instance.Get();
  if (!state) {
    FailSDKManager();
    engine::Log::Warning("No game state is registered at scene end: the level counts as failed");
    return;
  }
  if (state->didWin) {
    // The level just won: the next one is stored by now, except at the last 32-bit level, which
    // is played again.
    if (const auto won = state->WonLevel()) {
      WriteLevelLine("Event Debug Level Win Level_", *won);
      return;
    }
    // With no won level to read, the number has to be derived from the stored one.
    WinSDKManager();
  } else {
    FailSDKManager();
  }
}

void SDKManager::WinSDKManager() {
  // Widened to 64 bits before the subtraction, so even the smallest 32-bit level cannot overflow.
  // A stored level of 13 is logged as Level_012.
  WriteLevelLine("Event Debug Level Win Level_",
                 std::int64_t{PreferenceManager::CurrentLevel()} - 1);
}

void SDKManager::FailSDKManager() {
  WriteLevelLine("Event Debug Level Fail Level_", PreferenceManager::CurrentLevel());
}

void SDKManager::InitCallback() {
  engine::sdk::SocialSdk& sdk = engine::sdk::Current();
  // The callback is given no result, so success is read back from the SDK itself.
  if (sdk.IsInitialized()) {
    sdk.ActivateApp();
  } else {
    engine::Log::Info("Failed to Initialize the social SDK");
  }
}

void SDKManager::OnHideGame(bool isGameShown) {
  // Showing the game again sets the scale to 1, whatever it was before the game was hidden.
  engine::Time::SetTimeScale(isGameShown ? 1.0f : 0.0f);
}

void SDKManager::TestFunction(const std::string& text) { engine::Log::Info("{}", text); }

}  // namespace hopfill
