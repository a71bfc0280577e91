#include "game/flow/scene_system.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/button.hpp"
#include "game/flow/scene_buttons.hpp"
#include "tests/game/flow/flow_fixture.hpp"

namespace {

using flow_test::FlowFixture;
using flow_test::Scene;
using hopfill::EventManager;
using hopfill::SceneSystem;
using hopfill::SceneTypes;

using flow_test::kMax;
using flow_test::kMin;

TEST(SceneToLoad, MapsLevelsToGameScenesWithATruncatedRemainder) {
  struct Case {
    std::int32_t level, scenes;
    bool single;
    std::int32_t expected;
  };
  const Case cases[] = {
      // The worked values, 5 scenes (G = 3).
      {1, 5, false, 2},
      {3, 5, false, 4},
      {4, 5, false, 2},
      {8, 5, false, 3},
      {0, 5, false, 1},
      // Levels below 1 keep the dividend's sign: remainder(-2, 3) = -2, remainder(-3, 3) = 0.
      {-1, 5, false, 0},
      {-2, 5, false, 2},
      {-3, 5, false, 1},
      // 3 scenes (one game scene): every level plays index 2.
      {1, 3, false, 2},
      {2, 3, false, 2},
      {1000, 3, false, 2},
      {0, 3, false, 2},
      {-5, 3, false, 2},
      // 2 scenes (G = 0): remainder(x, 0) = x, so level + 1.
      {1, 2, false, 2},
      {2, 2, false, 3},
      {0, 2, false, 1},
      {-4, 2, false, -3},
      // 1 scene (G = -1): remainder(x, -1) = 0, so 2.
      {1, 1, false, 2},
      {7, 1, false, 2},
      {kMin, 1, false, 2},
      // An empty list (G = -2).
      {4, 0, false, 3},
      {5, 0, false, 2},
      // A single-scene game plays index 2 whatever the list.
      {9, 5, true, 2},
      {0, 2, true, 2},
      {kMin, 1, true, 2},
      // 32-bit arithmetic wraps: kMin - 1 is kMax, kMax % 3 is 1; kMax - 1 + 2 wraps to kMin.
      {kMin, 5, false, 3},
      {kMax, 2, false, kMin},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SceneSystem::SceneIndexForLevel(c.level, c.scenes, c.single), c.expected)
        << "level " << c.level << ", " << c.scenes << " scenes, single " << c.single;
  }
}

// Notes, in its OnStart, how many start lines the SDK manager had written: the scene flow's
// OnSceneStart must come before any other component of a game scene starts.
class StartProbe : public engine::Component {
 public:
  static inline int startsSeenAtStart = -1;
  void OnStart() override {
    startsSeenAtStart = 0;
    for (const auto& l : engine::Log::Lines()) {
      if (l.text.rfind("Event Debug Level Start Level_", 0) == 0) ++startsSeenAtStart;
    }
  }
};

TEST_F(FlowFixture, ARunGoesFromTheLogoThroughTheLoadingSceneToTheLevelsGameScene) {
  SetScenes({Scene(SceneTypes::Logo), Scene(SceneTypes::Loading), Scene(SceneTypes::Game),
             Scene(SceneTypes::Game, false,
                   [](engine::Engine& e) { e.CreateObject("Probe").AddComponent<StartProbe>(); })});
  hopfill::PreferenceManager::SetCurrentLevel(2);
  StartProbe::startsSeenAtStart = -1;
  E().LoadSceneNow(0);
  // The logo waits 1 s of game time from its start in frame 1: 64 frames more.
  EXPECT_EQ(StepUntilScene(1), 65);
  // The loading scene waits 0.5 s, then loads in the background: progress rises frame by frame.
  W().Step(32);
  std::vector<float> progress;
  while (E().ActiveSceneIndex() == 1 && progress.size() < 20) {
    progress.push_back(SceneSystem::instance->LoadingProgress());
    W().Step();
  }
  ASSERT_EQ(E().ActiveSceneIndex(), 3) << "level 2 plays the second game scene";
  ASSERT_GE(progress.size(), 3u);
  for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
  EXPECT_GT(progress.back(), 0.0f);
  EXPECT_LT(progress.back(), 1.0f);
  // The game scene: OnSceneStart before its first frame, ahead of every other start.
  W().Step();
  EXPECT_EQ(StartProbe::startsSeenAtStart, 1);
  EXPECT_EQ(W().CountLog("Event Debug Level Start Level_002"), 1);
  // Scene end after a win: the panel has stored the next level; its scene loads after the frame.
  hopfill::PreferenceManager::SetCurrentLevel(3);
  int sceneDuringRaise = -1;
  InNextFrame([&] {
    EventManager::SceneEndEvent();
    sceneDuringRaise = E().ActiveSceneIndex();
  });
  EXPECT_EQ(StepUntilScene(2, 1), 1) << "level 3 wraps round to the first game scene";
  EXPECT_EQ(sceneDuringRaise, 3) << "the load waits for the end of the frame";
}

TEST_F(FlowFixture, WaitsCountScaledTimeAndStandStillAtTimeScaleZero) {
  SetScenes({Scene(SceneTypes::Logo), Scene(SceneTypes::None)});
  E().LoadSceneNow(0);
  W().Step(32);
  engine::Time::SetTimeScale(0);
  W().Step(300);
  EXPECT_EQ(E().ActiveSceneIndex(), 0);
  engine::Time::SetTimeScale(1);
  EXPECT_EQ(StepUntilScene(1), 33) << "the wait began in frame 1: 31 frames of it had passed";
}

TEST_F(FlowFixture, SceneEndWithTheInterstitialPausesThenLoadsInTheBackground) {
  SetScenes({Scene(SceneTypes::None), Scene(SceneTypes::None), Scene(SceneTypes::Game, true),
             Scene(SceneTypes::Game, true)});
  E().LoadSceneNow(2);
  W().Step();
  hopfill::PreferenceManager::SetCurrentLevel(2);
  EventManager::SceneEndEvent();
  const int frames = StepUntilScene(3);
  EXPECT_GT(frames, 32) << "0.5 s first, then the background load";
  EXPECT_LT(frames, 42);
}

TEST_F(FlowFixture, ASceneOfTypeNoneNeitherLoadsNorRaisesSceneStart) {
  SetScenes({Scene(SceneTypes::None), Scene(SceneTypes::Loading), Scene(SceneTypes::Game)});
  E().LoadSceneNow(0);
  W().Step(200);
  EXPECT_EQ(E().ActiveSceneIndex(), 0);
  EXPECT_EQ(W().CountLog("Event Debug Level Start Level_001"), 0);
}

TEST_F(FlowFixture, AnIndexOutsideTheSceneListIsRefusedAndTheSceneStays) {
  // Two scenes: no game scene, so level 1 asks for index 2.
  for (bool interstitial : {false, true}) {
    SCOPED_TRACE(interstitial);
    SetScenes({Scene(SceneTypes::Game, interstitial), Scene(SceneTypes::Game, interstitial)});
    E().LoadSceneNow(0);
    W().Step();
    engine::Log::Clear();
    EventManager::SceneEndEvent();
    W().Step(60);
    EXPECT_EQ(E().ActiveSceneIndex(), 0);
    int errors = 0;
    for (const auto& l : engine::Log::Lines()) errors += l.level == engine::LogLevel::Error ? 1 : 0;
    EXPECT_EQ(errors, 1);
  }
  // The loading scene refuses the same way instead of waiting for ever.
  SetScenes({Scene(SceneTypes::Loading), Scene(SceneTypes::Game)});
  E().LoadSceneNow(0);
  engine::Log::Clear();
  W().Step(60);
  EXPECT_EQ(E().ActiveSceneIndex(), 0);
  EXPECT_EQ(SceneSystem::instance->RoutineCount(), 0);
  ASSERT_FALSE(engine::Log::Lines().empty());
  EXPECT_EQ(engine::Log::Lines().back().level, engine::LogLevel::Error);
}

TEST_F(FlowFixture, TheFirstSceneSystemStaysRegisteredAndBothFollowSceneEnd) {
  SetScenes({Scene(SceneTypes::None), Scene(SceneTypes::None), Scene(SceneTypes::None)});
  E().LoadSceneNow(0);
  engine::SceneObject& second = E().CreateObject("Second");
  auto& other = second.AddComponent<SceneSystem>();
  W().Step();
  EXPECT_NE(SceneSystem::instance.Get(), &other);
  EXPECT_EQ(EventManager::OnSceneEnd.SubscriberCount(), 3u) << "two scene systems, one SDK manager";
  // The scene goes: the registered one goes with it, and the next scene's registers.
  E().LoadSceneNow(1);
  EXPECT_TRUE(SceneSystem::instance);
  EXPECT_EQ(SceneSystem::instance->Object().OwnerScene().BuildIndex(), 1);
}

}  // namespace

namespace {

TEST_F(FlowFixture, RestartReloadsTheSameLevelsSceneAndRaisesNothing) {
  engine::Button* restart = nullptr;
  engine::Button* next = nullptr;
  SetScenes({Scene(SceneTypes::None), Scene(SceneTypes::None), Scene(SceneTypes::Game),
             Scene(SceneTypes::Game, false, [&restart, &next](engine::Engine& e) {
               engine::SceneObject& r = e.CreateObject("Restart");
               restart = &r.AddComponent<engine::Button>();
               r.AddComponent<hopfill::RestartButton>();
               engine::SceneObject& n = e.CreateObject("Next");
               next = &n.AddComponent<engine::Button>();
               e.CreateObject("Canvas").AddComponent<hopfill::SceneCanvasManager>().nextButton =
                   *next;
             })});
  hopfill::PreferenceManager::SetCurrentLevel(2);
  E().LoadSceneNow(3);
  W().Step();
  engine::Log::Clear();
  bool clicked = false;
  const engine::Ref<engine::SceneObject> old = restart->Object();
  InNextFrame([&] { clicked = restart->Click(); });
  W().Step(2);
  EXPECT_TRUE(clicked);
  EXPECT_FALSE(old) << "the scene was loaded again";
  EXPECT_EQ(E().ActiveSceneIndex(), 3);
  EXPECT_EQ(hopfill::PreferenceManager::CurrentLevel(), 2) << "the stored level is left alone";
  EXPECT_EQ(W().CountLog("Event Debug Level Fail Level_002"), 0) << "no OnSceneEnd";
  EXPECT_EQ(W().CountLog("Event Debug Level Start Level_002"), 1) << "the reloaded scene started";
  // The test path: without a TestSceneLoader its button only warns.
  next->Click();
  W().Step();
  EXPECT_EQ(E().ActiveSceneIndex(), 3);
  EXPECT_EQ(engine::Log::Lines().back().level, engine::LogLevel::Warning);
}

}  // namespace
