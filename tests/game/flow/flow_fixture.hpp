#pragma once
// Game-flow tests: a test world with its own stored settings (a fresh config folder), a scene list
// built in code, and a check that no hub handler outlives the world.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/io/paths.hpp"
#include "engine/io/settings.hpp"
#include "game/flow/event_manager.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/scene_system.hpp"
#include "game/flow/sdk_manager.hpp"
#include "game/save/resource.hpp"
#include "tests/common/test_world.hpp"

namespace flow_test {

/// The ends of the 32-bit level numbers, where the scene and event arithmetic must wrap.
inline constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
inline constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

/// How many handlers the hub holds, over all five events.
inline std::size_t HubHandlers() {
  using hopfill::EventManager;
  return EventManager::OnSceneStart.SubscriberCount() +
         EventManager::OnGameStart.SubscriberCount() + EventManager::OnWin.SubscriberCount() +
         EventManager::OnLose.SubscriberCount() + EventManager::OnSceneEnd.SubscriberCount();
}

/// What a scene of the list holds.
struct SceneSetup {
  hopfill::SceneTypes type = hopfill::SceneTypes::Game;
  bool interstitial = false;
  bool withGameManager = true;
  bool withSdkManager = true;
  /// More objects, built after the managers.
  std::function<void(engine::Engine&)> extra;
};

inline SceneSetup Scene(hopfill::SceneTypes type, bool interstitial = false,
                        std::function<void(engine::Engine&)> extra = nullptr) {
  SceneSetup s;
  s.type = type;
  s.interstitial = interstitial;
  s.extra = std::move(extra);
  return s;
}

class FlowFixture : public ::testing::Test {
 protected:
  FlowFixture() : dir_(testing_world::MakeTempDir("hopfill-flow")) {
    engine::Paths::SetConfigDir(dir_);
    engine::Settings::Reload();
    engine::Settings::DeleteAll();
    // Frames of 1/64 s add up exactly, so a wait of 1 s ends in frame 64.
    world_ = std::make_unique<testing_world::TestWorld>(1.0 / 64.0);
  }
  ~FlowFixture() override {
    world_.reset();
    EXPECT_EQ(HubHandlers(), 0u) << "a handler outlived its scene";
    engine::Settings::DeleteAll();
    engine::Paths::ResetOverrides();
    engine::Settings::Reload();
    std::filesystem::remove_all(dir_);
  }

  engine::Engine& E() { return world_->Engine(); }
  testing_world::TestWorld& W() { return *world_; }

  /// Installs one scene per setup, named "scene<index>". Each also holds a few props, each its
  /// own build step, so a background load takes a few frames as a data file's scene does.
  void SetScenes(std::vector<SceneSetup> setups) {
    std::vector<engine::SceneEntry> entries;
    for (std::size_t i = 0; i < setups.size(); ++i) {
      SceneSetup setup = setups[i];
      std::vector<std::function<void(engine::Engine&)>> parts;
      parts.push_back([setup](engine::Engine& e) {
        engine::SceneObject& o = e.CreateObject("Managers");
        auto& s = o.AddComponent<hopfill::SceneSystem>();
        s.sceneType = setup.type;
        s.interstitialLoadingScene = setup.interstitial;
        if (setup.withGameManager) o.AddComponent<hopfill::GameManager>();
        if (setup.withSdkManager) o.AddComponent<hopfill::SDKManager>();
      });
      for (int p = 0; p < kProps; ++p) {
        parts.push_back([p](engine::Engine& e) { e.CreateObject("Prop" + std::to_string(p)); });
      }
      if (setup.extra) parts.push_back(setup.extra);
      entries.push_back(testing_world::SteppedScene("scene" + std::to_string(i), std::move(parts)));
    }
    E().SetSceneList(std::move(entries));
  }
  static constexpr int kProps = 11;

  /// Runs `fn` inside the next frame (in its update phase), as a button's handler would run.
  void InNextFrame(std::function<void()> fn) {
    auto once = std::make_shared<std::function<void()>>(std::move(fn));
    E().AddFrameCallback(engine::FramePhase::Tweens, [once] {
      if (*once) std::exchange(*once, nullptr)();
    });
  }

  /// Frames until the active scene is `index`, at most `limit`; the frames taken, or -1.
  int StepUntilScene(int index, int limit = 600) {
    for (int i = 1; i <= limit; ++i) {
      W().Step();
      if (E().ActiveSceneIndex() == index) return i;
    }
    return -1;
  }

  std::string dir_;
  std::unique_ptr<testing_world::TestWorld> world_;
};

}  // namespace flow_test
