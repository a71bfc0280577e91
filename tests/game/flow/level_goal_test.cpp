#include "game/flow/level_goal.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/paths.hpp"
#include "engine/io/settings.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"
#include "game/flow/move_counter.hpp"
#include "game/save/resource.hpp"
#include "game/ui/level_result_panel.hpp"
#include "tests/game/movers/mover_fixture.hpp"

namespace {

using board_test::BoardWorld;
using hopfill::LevelGoal;
using hopfill::LevelGoalState;
using mover_test::AddCharacter;
using mover_test::ColorID;
using mover_test::Mask;

// Frames of 1/64 s: a pause of 0.5 s is exactly 32 frames.
constexpr double kFrame = 1.0 / 64.0;

struct GoalScene {
  LevelGoal* goal = nullptr;
  hopfill::LevelResultPanel* panel = nullptr;
  engine::Button* next = nullptr;
  engine::Button* retry = nullptr;
  int nextClicks = 0;
  int retryClicks = 0;
};

// The level-end panel's two buttons (counting their clicks), a result panel over them, a move
// counter and a goal on [x, y].
void AddGoal(BoardWorld& w, GoalScene& s, int x, int y, float pause = 0.5f) {
  engine::Engine& e = w.Engine();
  engine::SceneObject& panel = e.CreateObject("Panel");
  s.next = &e.CreateObject("Next", &panel.Transform()).AddComponent<engine::Button>();
  s.retry = &e.CreateObject("Retry", &panel.Transform()).AddComponent<engine::Button>();
  s.next->OnClick().AddListener([&s] { ++s.nextClicks; });
  s.retry->OnClick().AddListener([&s] { ++s.retryClicks; });
  s.panel = &panel.AddComponent<hopfill::LevelResultPanel>();
  s.panel->nextButton = *s.next;
  s.panel->retryButton = *s.retry;
  engine::SceneObject& won = e.CreateObject("Won", &panel.Transform());
  engine::SceneObject& lost = e.CreateObject("Lost", &panel.Transform());
  won.SetActive(false);
  lost.SetActive(false);
  s.panel->wonPanel = won;
  s.panel->wonTitle = e.CreateObject("Title", &won.Transform()).AddComponent<engine::Text>();
  s.panel->wonMoves = e.CreateObject("Moves", &won.Transform()).AddComponent<engine::Text>();
  s.panel->lostPanel = lost;
  s.panel->lostReason = e.CreateObject("Reason", &lost.Transform()).AddComponent<engine::Text>();
  e.CreateObject("Moves").AddComponent<hopfill::MoveCounter>();
  s.goal = &e.CreateObject("Goal").AddComponent<LevelGoal>();
  s.goal->goalX = x;
  s.goal->goalY = y;
  s.goal->pause = pause;
}

// Steps until the result panel shows something; the frames that took.
int StepUntilShown(BoardWorld& w, const GoalScene& s, int most) {
  int frames = 0;
  while (s.panel->Shown() == hopfill::LevelResultShown::none && frames < most) {
    w.Step();
    ++frames;
  }
  return frames;
}

TEST(LevelGoal, RestingOnTheGoalShowsTheWonPanelThenOffersNextForTheTap) {
  const std::string config = testing_world::MakeTempDir("hopfill-goal");
  engine::Paths::SetConfigDir(config);
  engine::Settings::Reload();
  hopfill::PreferenceManager::SetCurrentLevel(7);
  BoardWorld w(kFrame);
  w.AddBoard(board_test::MapImage({"R...#", "....."}));
  GoalScene s;
  AddGoal(w, s, 3, 1);
  w.Step();
  ASSERT_NE(w.Player(), nullptr);
  EXPECT_FALSE(s.next->Object().ActiveSelf()) << "Next is not offered during play";
  // The marker stands over the goal cell.
  ASSERT_NE(s.goal->ShownMarker(), nullptr);
  EXPECT_FALSE(s.goal->marker) << "the authored field stays empty";
  EXPECT_FLOAT_EQ(s.goal->ShownMarker()->Transform().Position().x, 3.0f);
  EXPECT_FLOAT_EQ(s.goal->ShownMarker()->Transform().Position().z, 1.0f);
  // Sliding right stops against the wall at (3, 1).
  w.TapKey(engine::Key::D);
  w.Step(5);
  EXPECT_EQ(w.Player()->xPosition, 3);
  EXPECT_EQ(s.goal->State(), LevelGoalState::won);
  EXPECT_EQ(s.goal->Reason(), "");
  EXPECT_FALSE(w.Player()->doMove) << "the ball stays on its goal";
  // The pause (32 frames) lets the player see the ball on its goal first.
  EXPECT_GE(StepUntilShown(w, s, 64), 26);
  EXPECT_EQ(s.panel->Shown(), hopfill::LevelResultShown::won);
  EXPECT_TRUE(s.panel->wonPanel->ActiveSelf());
  EXPECT_EQ(s.panel->wonTitle->GetText(), "Level 7 complete");
  EXPECT_EQ(s.panel->wonMoves->GetText(), "Moves: 1");
  // For 1.5 s (96 frames) a tap ends nothing; then Next and Retry wait for the player's tap.
  w.Step(94);
  EXPECT_FALSE(s.next->Object().ActiveSelf());
  EXPECT_FALSE(s.retry->Interactable());
  EXPECT_FALSE(s.retry->Click());
  w.Step(3);
  EXPECT_TRUE(s.panel->WaitingForTap());
  EXPECT_TRUE(s.next->Object().ActiveSelf());
  EXPECT_TRUE(s.next->Interactable());
  EXPECT_TRUE(s.retry->Interactable());
  w.Step(600);
  EXPECT_EQ(s.nextClicks, 0) << "nothing presses Next for the player";
  EXPECT_TRUE(s.next->Click());
  EXPECT_EQ(s.nextClicks, 1);
  EXPECT_EQ(s.retryClicks, 0);
  engine::Paths::ResetOverrides();
  engine::Settings::Reload();
  std::filesystem::remove_all(config);
}

TEST(LevelGoal, PassingOverOrStartingOnTheGoalIsNotAWin) {
  BoardWorld w(kFrame);
  // The ball starts on the goal; a slide through it and back out does not count.
  w.AddBoard(board_test::MapImage({"..R.."}));
  GoalScene s;
  AddGoal(w, s, 2, 0);
  w.Step(10);
  EXPECT_EQ(s.goal->State(), LevelGoalState::playing);
  w.TapKey(engine::Key::D);
  w.Step(5);
  ASSERT_EQ(w.Player()->xPosition, 4);
  w.TapKey(engine::Key::A);
  w.Step(2);  // passing (2, 0) on the way left
  EXPECT_EQ(s.goal->State(), LevelGoalState::playing);
  w.Step(5);
  ASSERT_EQ(w.Player()->xPosition, 0);
  EXPECT_EQ(s.goal->State(), LevelGoalState::playing);
}

TEST(LevelGoal, AClaimOrADeathFillOverTheBallLosesAndTheLostPanelSaysWhich) {
  struct Case {
    bool death;
    const char* reason;
  };
  for (const Case c :
       {Case{false, "Caught by Blue's claim"}, Case{true, "Caught by a trail fading to white"}}) {
    SCOPED_TRACE(c.reason);
    BoardWorld w(kFrame);
    w.AddBoard(board_test::MapImage({"R...."}));
    GoalScene s;
    AddGoal(w, s, 4, 0);
    if (c.death) {
      // Paints the row (the ball's cell too, with no hop), then dies: the death fill returns
      // the painted tiles to white, hopping each, from (3, 0) back to the ball.
      auto& p = AddCharacter(w.Engine(), ColorID::blue, {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}});
      p.isDeadAfterReplay = true;
      p.dieWait = 0.25f;
      p.deathPosition = engine::Vec2(3, 0);
      w.Step(12);
      EXPECT_EQ(s.goal->State(), LevelGoalState::playing) << "painting is no loss";
    } else {
      // A blue character claims the whole row from its far end; the fill reaches the ball's
      // cell four waves later.
      AddCharacter(w.Engine(), ColorID::blue, {{{4, 0}}},
                   {Mask(5, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, engine::Color::Green())});
    }
    int frames = 0;
    while (s.goal->State() == LevelGoalState::playing && frames < 80) {
      w.Step();
      ++frames;
    }
    EXPECT_EQ(s.goal->State(), LevelGoalState::lost);
    if (!c.death) {
      EXPECT_GE(frames, 4) << "lost when the fill reaches the ball, not when it starts";
    }
    EXPECT_EQ(s.goal->Reason(), c.reason);
    StepUntilShown(w, s, 40);
    EXPECT_EQ(s.panel->Shown(), hopfill::LevelResultShown::lost);
    EXPECT_TRUE(s.panel->lostPanel->ActiveSelf());
    EXPECT_FALSE(s.panel->wonPanel->ActiveSelf());
    EXPECT_EQ(s.panel->lostReason->GetText(), c.reason);
    EXPECT_FALSE(s.retry->Interactable());
    w.Step(100);
    EXPECT_TRUE(s.retry->Interactable());
    EXPECT_FALSE(s.next->Object().ActiveSelf()) << "a lost level offers no Next";
    EXPECT_EQ(s.retryClicks, 0) << "nothing presses Retry for the player";
  }
}

TEST(LevelGoal, APaintedBallTileAndAClaimThatPassesItWithoutAHopDoNotLose) {
  BoardWorld w(kFrame);
  w.AddBoard(board_test::MapImage({".....", "R...."}));
  GoalScene s;
  AddGoal(w, s, 1, 1);
  // The character walks over the ball's cell, painting it, and claims from (3, 0): the fill goes
  // back over the painted row, which already shows its colour (no hop), and hops the marked cells.
  AddCharacter(w.Engine(), ColorID::blue, {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
               {Mask(5, 2, {{4, 0}, {3, 1}, {4, 1}}, engine::Color::Green())});
  w.Step(120);
  ASSERT_EQ(w.Player()->xPosition, 0);
  EXPECT_EQ(w.ViewAt(0, 0)->LatestID(), 3) << "the character painted the ball's tile";
  EXPECT_EQ(w.ViewAt(4, 1)->LatestID(), 3) << "the claim ran";
  EXPECT_EQ(s.goal->State(), LevelGoalState::playing);
}

TEST(LevelGoal, AGoalOnAWallOrOffTheBoardIsAnErrorAtStart) {
  struct Case {
    int x, y;
    bool error;
  };
  const Case cases[] = {{3, 0, true}, {9, 0, true}, {0, -1, true}, {2, 0, false}, {1, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    BoardWorld w(kFrame);
    w.AddBoard(board_test::MapImage({"....", "R..#"}));
    GoalScene s;
    AddGoal(w, s, c.x, c.y);
    w.Step();
    int errors = 0;
    for (const auto& l : w.LogLines()) errors += l.level == engine::LogLevel::Error ? 1 : 0;
    EXPECT_EQ(errors, c.error ? 1 : 0);
  }
}

TEST(LevelGoal, ALiveEditOfTheGoalMovesItsMarkerAndAnAuthoredMarkerIsUsed) {
  BoardWorld w(kFrame);
  w.AddBoard(board_test::MapImage({"....", "R..."}));
  GoalScene s;
  AddGoal(w, s, 1, 1);
  engine::SceneObject& flag = w.Engine().CreateObject("Flag");
  s.goal->marker = flag;
  w.Step();
  EXPECT_EQ(s.goal->ShownMarker(), &flag);
  EXPECT_EQ(s.goal->Object().Transform().ChildCount(), 0) << "no marker made";
  s.goal->goalX = 3;
  w.Engine().NotifyAuthoringChange(*s.goal);
  EXPECT_FLOAT_EQ(flag.Transform().Position().x, 3.0f);
  EXPECT_FLOAT_EQ(flag.Transform().Position().z, 1.0f);
}

TEST(MoveCounter, CountsSlidesNotKeysThatMoveNothing) {
  BoardWorld w(kFrame);
  w.AddBoard(board_test::MapImage({"R..#", "...."}));
  engine::SceneObject& o = w.Engine().CreateObject("Moves");
  auto& text = o.AddComponent<engine::Text>();
  auto& counter = o.AddComponent<hopfill::MoveCounter>();
  w.Step();
  EXPECT_EQ(text.GetText(), "Moves: 0");
  for (engine::Key k : {engine::Key::D, engine::Key::D, engine::Key::S, engine::Key::A,
                        engine::Key::A, engine::Key::W}) {
    w.TapKey(k);
    w.Step(6);
  }
  // D slides, D again moves nothing (wall), S slides, A slides, A moves nothing, W slides.
  EXPECT_EQ(counter.Moves(), 4);
  EXPECT_EQ(text.GetText(), "Moves: 4");
}

}  // namespace
