/*
 * Follows a press from the cube to the ball through a shared event asset. Pressing the cube
 * shrinks it and raises the asset's event, and the ball, subscribed while enabled, moves on to its
 * next colour. The first test drives the assets alone; the others load the demonstration scene
 * from its data file and call the cube's pointer handler directly.
 */
#include "game/flow/click_me.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/data_loader.hpp"
#include "engine/data/type_registry.hpp"
#include "game/game_types.hpp"
#include "tests/common/test_world.hpp"

namespace {

using hopfill::BaseGameEventSO;
using hopfill::ClickMe;
using hopfill::EventResult;
using hopfill::GameEventsSO;

// A payload-carrying event asset, as a game would derive one.
class ScoreEventSO : public BaseGameEventSO<int> {};

// Handlers are bound to this object's address and the log is borrowed, so both must outlive any
// raise.
struct Listener {
  std::vector<std::string>* log;
  void Heard() { log->push_back("heard"); }
  void Score(int n) { log->push_back("score " + std::to_string(n)); }
};

TEST(GameEventsSO, RaisesItsHandlersInOrderAndNothingWhenEmpty) {
  GameEventsSO asset;
  asset.InvokeEvent();  // nothing subscribed: nothing happens
  std::vector<std::string> log;
  Listener a{&log};
  asset.GameEvent().Subscribe(&a, &Listener::Heard);
  // This is a copy that already carries the first handler. With a second added and the copy put
  // back, one raise logs two entries.
  engine::Event<> replaced = asset.GameEvent();
  replaced.Subscribe(&a, &Listener::Heard);
  asset.SetGameEvent(replaced);
  asset.InvokeEvent();
  EXPECT_EQ(log.size(), 2u);

  ScoreEventSO score;
  // Raised with no subscriber, the 1 is dropped and not kept for later; only the 7 is heard.
  score.InvokeEvent(1);
  score.GameEvent().Subscribe(&a, &Listener::Score);
  score.InvokeEvent(7);
  EXPECT_EQ(log.back(), "score 7");
}

// The demonstration scene as shipped: one event asset shared by the cube and the ball.
class ClickMeDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    // The types are registered before the scene file is loaded, since the loader builds components
    // through this registry.
    hopfill::RegisterGameTypes(registry_);
    loader_ = std::make_unique<engine::DataLoader>(world_.Engine(), registry_,
                                                   testing_world::SourceDir() + "/data");
    world_.Engine().LoadSceneNow(loader_->LoadSceneFile("demos/click_me.json"));
    world_.Step();
    cube_ = world_.Engine().FindObjectOfType<ClickMe>();
    result_ = world_.Engine().FindObjectOfType<EventResult>();
  }

  engine::TypeRegistry registry_;
  testing_world::TestWorld world_;
  std::unique_ptr<engine::DataLoader> loader_;
  // Borrowed from the loaded scene, so both pointers are stale once another scene replaces it.
  ClickMe* cube_ = nullptr;
  EventResult* result_ = nullptr;
};

TEST_F(ClickMeDemo, EveryPressShrinksTheCubeAndWalksTheBallThroughItsColours) {
  ASSERT_NE(cube_, nullptr);
  ASSERT_NE(result_, nullptr);
  ASSERT_EQ(cube_->OnVaskUp.Get(), result_->OnVaskUp.Get()) << "one shared asset";
  ASSERT_EQ(result_->rnd.size(), 4u);
  const engine::Vec3 start = cube_->Transform().LocalScale();
  auto* sphere = result_->GetComponent<engine::Renderer>();
  // Six presses go past the four colours to cover the wrap: press 5 shows colour 0 again and press
  // 6 colour 1. CurrentIndex itself does not wrap and goes on to 5 and 6.
  for (int n = 1; n <= 6; ++n) {
    cube_->OnPointerDown(engine::PointerEvent{});
    world_.Step();
    EXPECT_NEAR(cube_->Transform().LocalScale().x, start.x * std::pow(0.9f, static_cast<float>(n)),
                1e-5f);
    EXPECT_EQ(result_->CurrentIndex(), n);
    EXPECT_EQ(sphere->MaterialAt(0)->color, result_->rnd[static_cast<std::size_t>((n - 1) % 4)])
        << "click " << n << " shows colour " << (n - 1) % 4;
  }
  // Switched off, the ball no longer listens; the cube still shrinks.
  result_->SetEnabled(false);
  cube_->OnPointerDown(engine::PointerEvent{});
  EXPECT_EQ(result_->CurrentIndex(), 6);
  // Zero subscribers means the handler was removed, not merely skipped.
  EXPECT_EQ(cube_->OnVaskUp->GameEvent().SubscriberCount(), 0u);
  // Switched on again, it listens again.
  result_->SetEnabled(true);
  cube_->OnPointerDown(engine::PointerEvent{});
  EXPECT_EQ(result_->CurrentIndex(), 7);
}

TEST_F(ClickMeDemo, TheColourIsTheBallsOwnAndItsHandlerGoesWithTheScene) {
  GameEventsSO* asset = cube_->OnVaskUp.Get();
  ASSERT_NE(asset, nullptr);
  cube_->OnPointerDown(engine::PointerEvent{});
  EXPECT_TRUE(result_->GetComponent<engine::Renderer>()->HasOwnMaterial());
  EXPECT_EQ(asset->GameEvent().SubscriberCount(), 1u);
  world_.Engine().LoadSceneNow(loader_->LoadSceneFile("demos/click_me.json"));
  // The one handler belongs to the new ball; a leftover from the old one would make it two.
  EXPECT_EQ(asset->GameEvent().SubscriberCount(), 1u) << "the old ball removed its handler";
}

}  // namespace
