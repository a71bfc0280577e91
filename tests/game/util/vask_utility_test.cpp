/*
 * Checks the text wrappers, the log helpers and delayed calls. The wrappers only build strings,
 * while the other tests watch a test world's log and frames. A delayed call is hosted by the
 * GameManager: without one it is dropped, and it ends with its host.
 */
#include "game/util/vask_utility.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.hpp"
#include "game/flow/game_manager.hpp"
#include "game/util/debug_examples.hpp"
#include "tests/common/test_world.hpp"

namespace {

namespace V = hopfill::VaskUtility;

TEST(VaskUtility, TextWrappersConcatenateWithoutEscaping) {
  struct Case {
    std::string got, expected;
  };
  // Color puts a space before the text, even when the text is empty; Bold and Italic add none.
  const Case cases[] = {
      {V::Color("x", "red"), "<color=red> x</color>"},
      {V::Color("", "green"), "<color=green> </color>"},
      {V::Color("a<b>", "#ff0000"), "<color=#ff0000> a<b></color>"},
      {V::Bold(""), "<b></b>"},
      {V::Bold("Vask!"), "<b>Vask!</b>"},
      {V::Italic(""), "<i></i>"},
      {V::Italic(V::Bold("x")), "<i><b>x</b></i>"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(VaskUtility, TheLogHelpersAndTheExamplesWriteNothing) {
  testing_world::TestWorld w;
  auto& examples = w.Engine().CreateObject("Examples").AddComponent<hopfill::DebugExamples>();
  V::Log(nullptr, "plain");
  V::LogSuccess(&examples, "done");
  V::LogError(&examples, 42);
  V::Log(&examples, 1.5);
  w.Step(2);
  // Without this, an empty log could merely mean that the examples had not run yet.
  ASSERT_TRUE(examples.HasStarted());
  EXPECT_TRUE(w.LogLines().empty());
}

TEST(VaskUtility, ADelayedCallRunsOnceAfterItsDelayOnTheGameStatesRoutine) {
  // A step of 1/64 s is exact in binary, so 2 s is exactly 128 steps: 127 reach 1.984375 s and the
  // next one is due.
  testing_world::TestWorld w(1.0 / 64.0);
  // No game state: dropped, with no error.
  int calls = 0;
  V::FunctionDelayer([&] { ++calls; }, 0.0f);
  w.Step(5);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(w.LogLines().empty());

  engine::SceneObject& host = w.Engine().CreateObject("Game");
  auto& game = host.AddComponent<hopfill::GameManager>();
  V::FunctionDelayer([&] { ++calls; }, 2.0f);
  EXPECT_EQ(game.RoutineCount(), 1);
  w.Step(127);
  EXPECT_EQ(calls, 0) << "not before 2 s";
  w.Step();
  EXPECT_EQ(calls, 1);
  // Over 3 s more, longer than the delay, so a repeating call would show.
  w.Step(200);
  EXPECT_EQ(calls, 1);

  // A call still waiting when the game state goes never runs.
  V::FunctionDelayer([&] { ++calls; }, 1.0f);
  w.Engine().Destroy(host);
  // The call was due after 64 steps, so 100 take it well past its time.
  w.Step(100);
  EXPECT_EQ(calls, 1);
}

}  // namespace
