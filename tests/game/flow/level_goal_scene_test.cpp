// A level goal in a shipped game scene: its result stays on screen until the player taps the real
// level-end panel's button, whose own order of actions ends the level and loads the next one.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/data/data_loader.hpp"
#include "engine/io/paths.hpp"
#include "engine/io/settings.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/ui/button.hpp"
#include "game/flow/event_manager.hpp"
#include "game/flow/level_goal.hpp"
#include "game/game_types.hpp"
#include "game/movers/player_controller.hpp"
#include "game/movers/recorded_player.hpp"
#include "game/save/resource.hpp"
#include "game/ui/level_result_panel.hpp"
#include "tests/common/test_world.hpp"

namespace {

namespace fs = std::filesystem;
using hopfill::LevelGoal;
using hopfill::LevelGoalState;

constexpr const char* kPanel = "GameCanvas/InGameCanvas/NonRestricted/LevelEndPanel/";

class ShippedLevel : public ::testing::Test {
 protected:
  ShippedLevel() : tmp_(testing_world::MakeTempDir("hopfill-goal")) {
    engine::Paths::SetDataDir(testing_world::SourceDir() + "/data");
    engine::Paths::SetPersistentDataDir(tmp_ + "/save");
    engine::Paths::SetConfigDir(tmp_ + "/config");
    engine::Settings::Reload();
    hopfill::RegisterGameTypes(registry_);
    world_ = std::make_unique<testing_world::TestWorld>();
    loader_ =
        std::make_unique<engine::DataLoader>(world_->Engine(), registry_, engine::Paths::DataDir());
    loader_->LoadAllAssets();
    loader_->InstallSceneList();
  }
  ~ShippedLevel() override {
    world_.reset();
    loader_.reset();
    engine::Paths::ResetOverrides();
    engine::Settings::Reload();
    fs::remove_all(tmp_);
  }

  engine::Engine& E() { return world_->Engine(); }

  // Slides the ball and waits for it to come to rest.
  hopfill::PlayerController& Slide(engine::Key key) {
    world_->TapKey(key);
    world_->Step(40);
    return *E().FindObjectOfType<hopfill::PlayerController>();
  }

  engine::Button* PanelButton(const char* name) {
    engine::SceneObject* o = E().ActiveScene().FindByPath(std::string(kPanel) + name);
    return o ? o->GetComponent<engine::Button>() : nullptr;
  }

  std::string tmp_;
  engine::TypeRegistry registry_;
  std::unique_ptr<testing_world::TestWorld> world_;
  std::unique_ptr<engine::DataLoader> loader_;
};

TEST_F(ShippedLevel, RestingOnTheGoalShowsTheWonPanelUntilTheTapOnNextLoadsTheNextLevel) {
  hopfill::PreferenceManager::SetCurrentLevel(1);
  E().LoadSceneNow(2);
  world_->Step(2);
  // Only the ball and the goal decide here: the characters stand still.
  for (auto* p : E().FindObjectsOfType<hopfill::RecordedPlayer>()) p->SetEnabled(false);
  hopfill::EventManager::GameStartEvent();
  ASSERT_NE(E().FindObjectOfType<hopfill::PlayerController>(), nullptr);

  // Find two resting cells: slide one way, then back.
  const auto& there = Slide(engine::Key::D);
  const int goalX = there.xPosition, goalY = there.yPosition;
  const auto& back = Slide(engine::Key::A);
  ASSERT_NE(back.xPosition, goalX) << "the ball must move on this level's first row";

  engine::Button* next = PanelButton("NextButton");
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(next->Object().ActiveSelf()) << "Next is offered only once the level is won";
  auto& goal = E().CreateObject("Goal").AddComponent<LevelGoal>();
  goal.goalX = goalX;
  goal.goalY = goalY;
  goal.pause = 0.25f;
  world_->Step();

  Slide(engine::Key::D);  // rests on the goal; the pause runs out and the won panel shows
  EXPECT_EQ(goal.State(), LevelGoalState::won);
  const auto* panel = E().FindObjectOfType<hopfill::LevelResultPanel>();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Shown(), hopfill::LevelResultShown::won);
  EXPECT_EQ(panel->Title(), "Level 1 complete");
  world_->Step(60 * 10);
  EXPECT_EQ(E().ActiveSceneIndex(), 2) << "the result stays until the player's tap";
  EXPECT_EQ(hopfill::PreferenceManager::CurrentLevel(), 1);
  ASSERT_TRUE(next->Object().ActiveInHierarchy());
  // The player's tap, inside a frame as a press is.
  bool tapped = false;
  const int tap = E().AddFrameCallback(engine::FramePhase::Input, [&] {
    if (!tapped) {
      EXPECT_TRUE(next->Click());
    }
    tapped = true;
  });
  world_->Step();
  E().RemoveFrameCallback(tap);
  EXPECT_EQ(hopfill::PreferenceManager::CurrentLevel(), 2) << "the panel stored the next level";
  world_->Step();
  EXPECT_EQ(E().ActiveSceneIndex(), 3) << "level 2's game scene";
  EXPECT_EQ(world_->CountLog("Event Debug Level Win Level_001"), 1);
  EXPECT_EQ(world_->CountLog("Event Debug Level Start Level_002"), 1);
}

}  // namespace
