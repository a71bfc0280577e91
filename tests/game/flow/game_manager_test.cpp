/*
 * Checks how GameManager components register in the static instance and follow the static win and
 * lose events. Each test builds its own TestWorld, adds components and steps a frame before
 * raising any event. The instance and the event's subscriber list outlive a single world, so a
 * handler left behind would carry over into the next test.
 */
#include "game/flow/game_manager.hpp"

#include <gtest/gtest.h>

#include "game/flow/event_manager.hpp"
#include "tests/common/test_world.hpp"
#include "tests/game/flow/flow_fixture.hpp"

namespace {

using hopfill::EventManager;
using hopfill::GameManager;

TEST(GameManager, FollowsWinAndLoseAndStartsEverySceneNotWon) {
  testing_world::TestWorld w;
  auto& g = w.Engine().CreateObject("Game").AddComponent<GameManager>();
  // Set after AddComponent, so only a reset made during the step can clear it.
  g.didWin = true;  // as a data file might leave it
  w.Step();
  EXPECT_FALSE(g.didWin) << "false before the first frame";
  EventManager::WinEvent();
  EXPECT_TRUE(g.didWin);
  EventManager::LoseEvent();
  EXPECT_FALSE(g.didWin);
  EXPECT_EQ(GameManager::instance.Get(), &g);
}

TEST(GameManager, ASecondOneSubscribesButTheFirstStaysRegistered) {
  testing_world::TestWorld w;
  auto& first = w.Engine().CreateObject("First").AddComponent<GameManager>();
  auto& second = w.Engine().CreateObject("Second").AddComponent<GameManager>();
  w.Step();
  EXPECT_EQ(GameManager::instance.Get(), &first);
  EventManager::WinEvent();
  EXPECT_TRUE(first.didWin);
  EXPECT_TRUE(second.didWin);
  // Each keeps its own state: disable the first and the second alone hears the loss.
  first.SetEnabled(false);
  EventManager::LoseEvent();
  EXPECT_TRUE(first.didWin);
  EXPECT_FALSE(second.didWin);
  // Enabled again, it does not subscribe again.
  first.SetEnabled(true);
  EventManager::WinEvent();
  EXPECT_TRUE(first.didWin);
  EventManager::LoseEvent();
  // This is the check that proves it: didWin was already true before the win, so only an ignored
  // loss shows that the first is still unsubscribed.
  EXPECT_TRUE(first.didWin);
  EXPECT_EQ(EventManager::OnWin.SubscriberCount(), 1u);
}

TEST(GameManager, ADestroyedOneIsAbsentAndTheNextOneRegisters) {
  testing_world::TestWorld w;
  engine::SceneObject& o = w.Engine().CreateObject("Game");
  o.AddComponent<GameManager>();
  w.Step();
  w.Engine().Destroy(o);
  w.Step();
  EXPECT_FALSE(GameManager::instance);
  // No step follows, so registration has to happen within AddComponent itself.
  auto& next = w.Engine().CreateObject("Next").AddComponent<GameManager>();
  EXPECT_EQ(GameManager::instance.Get(), &next);
}

TEST(GameManager, NoHandlerOutlivesTheEngineEvenWhenItShutsDownWithoutDisabling) {
  {
    // The inner block destroys the world before the handlers are counted.
    testing_world::TestWorld w;
    w.Engine().CreateObject("Game").AddComponent<GameManager>();
    w.Step();
    EXPECT_EQ(EventManager::OnWin.SubscriberCount(), 1u);
  }
  EXPECT_EQ(flow_test::HubHandlers(), 0u);
  EventManager::WinEvent();  // would reach freed components otherwise
}

}  // namespace
