#include "game/flow/sdk_manager.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/time.hpp"
#include "engine/sdk/social_sdk.hpp"
#include "game/flow/game_start_hold.hpp"
#include "game/flow/level_after.hpp"
#include "tests/game/flow/flow_fixture.hpp"

namespace {

using flow_test::FlowFixture;
using hopfill::EventManager;
using hopfill::GameManager;
using hopfill::PreferenceManager;
using hopfill::SDKManager;

using flow_test::kMax;
using flow_test::kMin;

std::string LastLine() {
  return engine::Log::Lines().empty() ? "" : engine::Log::Lines().back().text;
}

TEST_F(FlowFixture, AnalyticsLinesNameTheLevelWithAtLeastThreeDigits) {
  enum class Raise { Start, Win, Lose };
  struct Case {
    std::int32_t stored;  // the level stored when the line is written
    Raise raise;
    const char* line;
  };
  const Case cases[] = {
      // The win line names the level just won, stored when OnWin is raised: the panel stores
      // the next one before the scene end (none after the last 32-bit level).
      {1, Raise::Win, "Event Debug Level Win Level_001"},
      {12, Raise::Win, "Event Debug Level Win Level_012"},
      {3, Raise::Lose, "Event Debug Level Fail Level_003"},
      {7, Raise::Start, "Event Debug Level Start Level_007"},
      {1000, Raise::Start, "Event Debug Level Start Level_1000"},
      {-7, Raise::Start, "Event Debug Level Start Level_-007"},
      {-4, Raise::Lose, "Event Debug Level Fail Level_-004"},
      {-1, Raise::Win, "Event Debug Level Win Level_-001"},
      {kMax, Raise::Win, "Event Debug Level Win Level_2147483647"},
      {kMin, Raise::Win, "Event Debug Level Win Level_-2147483648"},
  };
  engine::SceneObject& o = E().CreateObject("Managers");
  auto& game = o.AddComponent<GameManager>();
  o.AddComponent<SDKManager>();
  W().Step();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    PreferenceManager::SetCurrentLevel(c.stored);
    switch (c.raise) {
      case Raise::Start:
        EventManager::SceneStartEvent();
        break;
      case Raise::Win:
        EventManager::WinEvent();
        PreferenceManager::SetCurrentLevel(hopfill::LevelAfter(c.stored));
        EventManager::SceneEndEvent();
        break;
      case Raise::Lose:
        EventManager::LoseEvent();
        EventManager::SceneEndEvent();
        break;
    }
    EXPECT_EQ(LastLine(), c.line);
    EXPECT_EQ(PreferenceManager::CurrentLevel(),
              c.raise == Raise::Win ? hopfill::LevelAfter(c.stored) : c.stored)
        << "the bridge only reads the level";
  }
  // A scene end with no win in the scene is a fail: the game state starts every scene not won.
  game.didWin = false;
  PreferenceManager::SetCurrentLevel(5);
  EventManager::SceneEndEvent();
  EXPECT_EQ(LastLine(), "Event Debug Level Fail Level_005");
}

TEST_F(FlowFixture, SceneEndWithoutAGameStateWritesTheFailLineAndAWarning) {
  E().CreateObject("Sdk").AddComponent<SDKManager>();
  W().Step();
  PreferenceManager::SetCurrentLevel(4);
  engine::Log::Clear();
  EventManager::WinEvent();
  EventManager::SceneEndEvent();
  ASSERT_EQ(engine::Log::Lines().size(), 2u);
  EXPECT_EQ(engine::Log::Lines()[0].text, "Event Debug Level Fail Level_004");
  EXPECT_EQ(engine::Log::Lines()[1].level, engine::LogLevel::Warning);
}

TEST_F(FlowFixture, TheFirstManagerStartsTheSdkAndEveryLaterOneActivatesAtOnce) {
  E().CreateObject("First").AddComponent<SDKManager>();
  EXPECT_EQ(W().CountLog("Social SDK: app activated"), 0);
  W().Step();
  EXPECT_EQ(W().CountLog("Social SDK: app activated"), 1) << "started in the next frame";
  auto& second = E().CreateObject("Second").AddComponent<SDKManager>();
  EXPECT_EQ(W().CountLog("Social SDK: app activated"), 2);
  EXPECT_NE(SDKManager::instance.Get(), &second);
  EXPECT_EQ(W().CountLog("Failed to Initialize the social SDK"), 0);
}

TEST_F(FlowFixture, AFailedStartWritesTheFailureLineOncePerManager) {
  engine::sdk::UseOfflineSdk(E(), {.failStart = true});
  E().CreateObject("First").AddComponent<SDKManager>();
  W().Step(3);
  EXPECT_EQ(W().CountLog("Failed to Initialize the social SDK"), 1);
  EXPECT_EQ(W().CountLog("Social SDK: app activated"), 0);
}

TEST_F(FlowFixture, WhileTheSdkCoversTheGameTimeStandsStill) {
  // A logo scene with an SDK manager: the 1 s wait stops while the SDK's screens are up.
  SetScenes(
      {flow_test::Scene(hopfill::SceneTypes::Logo), flow_test::Scene(hopfill::SceneTypes::None)});
  E().LoadSceneNow(0);
  W().Step(2);  // started
  W().TapKey(engine::Key::F9);
  W().Step();
  EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
  W().Step(200);
  EXPECT_EQ(E().ActiveSceneIndex(), 0);
  W().TapKey(engine::Key::F9);
  W().Step();
  EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
  // Frames 1 and 2 counted before the cover, frame 3 was already covered; 62 more are needed.
  EXPECT_EQ(StepUntilScene(1), 62);
}

TEST_F(FlowFixture, TheGameStartHoldAndTheSdksCoverNeverReleaseEachOther) {
  // A game scene with a pre-game screen: time stands from its first frame until the first
  // press; the SDK's cover (F9) stops it on its own. Each order of the two ends with time
  // running only once both are over.
  struct Case {
    const char* name;
    std::vector<char> steps;  // 'c' SDK covers, 'u' SDK uncovers, 's' the game starts
  };
  const Case cases[] = {{"covered before the start, uncovered after it", {'c', 's', 'u'}},
                        {"covered and uncovered before the start", {'c', 'u', 's'}},
                        {"covered after the start", {'s', 'c', 'u'}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetScenes({flow_test::Scene(hopfill::SceneTypes::Game, false, [](engine::Engine& e) {
      engine::SceneObject& preGame = e.CreateObject("PreGame");
      e.CreateObject("Interface").AddComponent<hopfill::GameStartHold>().preGameCanvas = preGame;
    })});
    const double before = engine::Time::TimeSinceStart();
    E().LoadSceneNow(0);
    W().Step();
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f) << "the first frame already stands";
    EXPECT_EQ(engine::Time::TimeSinceStart(), before);
    bool covered = false, started = false;
    for (const char step : c.steps) {
      if (step == 's') {
        started = true;
        EventManager::GameStartEvent();
      } else {
        covered = step == 'c';
        W().TapKey(engine::Key::F9);
      }
      W().Step(2);
      EXPECT_EQ(engine::Time::TimeScale(), started && !covered ? 1.0f : 0.0f) << step;
    }
    engine::Settings::DeleteAll();
  }
}

// Counts OnGameStart while it lives.
struct GameStartCount {
  GameStartCount() { EventManager::OnGameStart.Subscribe(this, &GameStartCount::Start); }
  ~GameStartCount() { EventManager::OnGameStart.Unsubscribe(this, &GameStartCount::Start); }
  GameStartCount(const GameStartCount&) = delete;
  GameStartCount& operator=(const GameStartCount&) = delete;
  void Start() { ++count; }
  int count = 0;
};

TEST_F(FlowFixture, ASlideKeyStartsTheGameWhileThePreGameScreenIsShown) {
  SetScenes({flow_test::Scene(hopfill::SceneTypes::Game, false, [](engine::Engine& e) {
    engine::SceneObject& preGame = e.CreateObject("PreGame");
    e.CreateObject("Interface").AddComponent<hopfill::GameStartHold>().preGameCanvas = preGame;
  })});
  E().LoadSceneNow(0);
  W().Step();
  GameStartCount starts;
  W().TapKey(engine::Key::Space);
  W().Step(2);
  EXPECT_EQ(starts.count, 0) << "only a slide key starts it";
  EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
  W().TapKey(engine::Key::S);
  W().Step(2);
  EXPECT_EQ(starts.count, 1);
  EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
  W().TapKey(engine::Key::D);
  W().Step(2);
  EXPECT_EQ(starts.count, 1) << "once started, keys only slide";
}

}  // namespace
