#pragma once
// Interface tests: a test world with its own settings and save folders, the game's registry, a
// loader on the shipped data folder, and scenes made of a scene system (of a given kind) and an
// instance of the shipped interface template. No hub handler may outlive the world.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/scene_object.hpp"
#include "engine/data/data_loader.hpp"
#include "engine/io/paths.hpp"
#include "engine/io/settings.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"
#include "game/flow/event_manager.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/scene_system.hpp"
#include "game/game_types.hpp"
#include "game/save/saveable.hpp"
#include "tests/common/test_world.hpp"

namespace ui_test {

inline const std::string kPass = "Test pass phrase for fixtures only: 44 chars";
inline const std::string kTemplate = "prefabs/game_ui.json";

inline std::size_t HubHandlers() {
  using hopfill::EventManager;
  return EventManager::OnSceneStart.SubscriberCount() +
         EventManager::OnGameStart.SubscriberCount() + EventManager::OnWin.SubscriberCount() +
         EventManager::OnLose.SubscriberCount() + EventManager::OnSceneEnd.SubscriberCount();
}

/// Counts the hub's win, lose, game-start and scene-end raises while it lives.
class HubProbe {
 public:
  HubProbe() {
    hopfill::EventManager::OnWin.Subscribe(this, &HubProbe::Win);
    hopfill::EventManager::OnLose.Subscribe(this, &HubProbe::Lose);
    hopfill::EventManager::OnGameStart.Subscribe(this, &HubProbe::GameStart);
    hopfill::EventManager::OnSceneEnd.Subscribe(this, &HubProbe::SceneEnd);
  }
  ~HubProbe() {
    hopfill::EventManager::OnWin.Unsubscribe(this, &HubProbe::Win);
    hopfill::EventManager::OnLose.Unsubscribe(this, &HubProbe::Lose);
    hopfill::EventManager::OnGameStart.Unsubscribe(this, &HubProbe::GameStart);
    hopfill::EventManager::OnSceneEnd.Unsubscribe(this, &HubProbe::SceneEnd);
  }
  HubProbe(const HubProbe&) = delete;
  HubProbe& operator=(const HubProbe&) = delete;

  int wins = 0, loses = 0, gameStarts = 0, sceneEnds = 0;

 private:
  void Win() { ++wins; }
  void Lose() { ++loses; }
  void GameStart() { ++gameStarts; }
  void SceneEnd() { ++sceneEnds; }
};

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() : dir_(testing_world::MakeTempDir("hopfill-ui")) {
    engine::Paths::SetConfigDir(dir_ + "/config");
    engine::Paths::SetPersistentDataDir(dir_ + "/save");
    engine::Settings::Reload();
    engine::Settings::DeleteAll();
    hopfill::Saveable::SetPassword(kPass);
    world_ = std::make_unique<testing_world::TestWorld>();
    // Mouse presses asked for with Press() go down in the next frame and up in the one after.
    E().AddFrameCallback(engine::FramePhase::Input, [this] {
      engine::InputState& in = E().Input();
      if (releaseMouse_) in.ReleaseMouse(0);
      releaseMouse_ = false;
      if (pressAt_) {
        in.SetMousePosition(*pressAt_);
        in.PressMouse(0);
        releaseMouse_ = true;
        pressAt_.reset();
      }
    });
    hopfill::RegisterGameTypes(registry_);
    loader_ =
        std::make_unique<engine::DataLoader>(E(), registry_, testing_world::SourceDir() + "/data");
  }
  ~UiFixture() override {
    world_.reset();
    loader_.reset();
    EXPECT_EQ(HubHandlers(), 0u) << "a handler outlived its scene";
    engine::Settings::DeleteAll();
    hopfill::Saveable::ResetPassword();
    engine::Paths::ResetOverrides();
    engine::Settings::Reload();
    std::filesystem::remove_all(dir_);
  }

  engine::Engine& E() { return world_->Engine(); }
  testing_world::TestWorld& W() { return *world_; }
  engine::DataLoader& Loader() { return *loader_; }

  /// A scene list of one scene per kind: a scene system of that kind, then `build`. By default
  /// the scene holds an instance of the shipped interface template, read as a scene file would
  /// be, so a background load builds it an object at a time.
  void SetScenes(std::vector<hopfill::SceneTypes> kinds,
                 std::function<void(engine::Engine&)> build = nullptr) {
    std::optional<engine::SceneEntry> ui;
    if (!build) {
      ui = Loader().LoadSceneText(R"({"objects": [{"template": ")" + kTemplate + R"("}]})",
                                  "tests/interface-only.json");
    }
    std::vector<engine::SceneEntry> entries;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      const hopfill::SceneTypes kind = kinds[i];
      const auto managers = [kind](engine::Engine& e) {
        engine::SceneObject& o = e.CreateObject("Managers");
        o.AddComponent<hopfill::SceneSystem>().sceneType = kind;
        o.AddComponent<hopfill::GameManager>();
      };
      engine::SceneEntry entry;
      entry.name = "scene" + std::to_string(i);
      entry.build = [managers, build, ui](engine::Engine& e, engine::Scene& scene) {
        managers(e);
        if (ui) {
          ui->build(e, scene);
        } else {
          build(e);
        }
      };
      if (ui) {
        entry.steps = [managers, ui](engine::Engine& e, engine::Scene& scene) {
          engine::SceneBuildSteps steps{[&e, managers] { managers(e); }};
          for (auto& step : ui->steps(e, scene)) steps.push_back(std::move(step));
          return steps;
        };
      }
      entries.push_back(std::move(entry));
    }
    E().SetSceneList(std::move(entries));
  }

  /// An instance of the shipped interface template in the active scene.
  engine::SceneObject& Instantiate() {
    return E().Instantiate(*Loader().LoadTemplate(kTemplate), engine::Vec3(0.0f));
  }

  /// The object at `path` ("GameCanvas/InGameCanvas/..."); fails the test when there is none.
  engine::SceneObject& At(const std::string& path) {
    for (engine::SceneObject* o : E().ActiveScene().AllObjectsInHierarchyOrder()) {
      if (o->Transform().Path() == path) return *o;
    }
    ADD_FAILURE() << "no object " << path;
    throw std::runtime_error("no object " + path);
  }
  template <typename T>
  T& Get(const std::string& path) {
    T* c = At(path).GetComponent<T>();
    if (!c) {
      ADD_FAILURE() << path << " has no such component";
      throw std::runtime_error("no component at " + path);
    }
    return *c;
  }

  /// The primary mouse button goes down at `at` in the next frame (and up in the one after).
  void Press(engine::Vec2 at = {540.0f, 960.0f}) { pressAt_ = at; }

  /// Runs `fn` inside the next frame (in its tween phase), as a button's handler runs inside the
  /// frame of the click, so a scene load it asks for waits for the end of that frame.
  void InNextFrame(std::function<void()> fn) {
    auto once = std::make_shared<std::function<void()>>(std::move(fn));
    E().AddFrameCallback(engine::FramePhase::Tweens, [once] {
      if (*once) std::exchange(*once, nullptr)();
    });
  }

  [[nodiscard]] static int StoredLevel() { return engine::Settings::GetInt("CurrentLevel", 1); }

 private:
  std::string dir_;
  std::optional<engine::Vec2> pressAt_;
  bool releaseMouse_ = false;
  engine::TypeRegistry registry_;
  std::unique_ptr<engine::DataLoader> loader_;
  std::unique_ptr<testing_world::TestWorld> world_;
};

// Paths of the shipped template.
inline const std::string kInGame = "GameCanvas/InGameCanvas";
inline const std::string kPanel = kInGame + "/NonRestricted/LevelEndPanel";
inline const std::string kNextLevelButton =
    kInGame + "/Restricted/EndGame/WinGroup/NextLevelButton";
inline const std::string kLoseLevelButton =
    kInGame + "/Restricted/EndGame/LoseGroup/LoseLevelButton";

}  // namespace ui_test
