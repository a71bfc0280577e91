/*
 * Checks how a sequence plays a group of tweens: loops and their callbacks, joined and appended
 * order, real and scaled time, kills, and targets that vanish. A test builds a sequence from
 * tweens on the fixture's objects, advances the world by whole frames of 1/16 second, and reads
 * back the values on the targets and the state of the handles. Elapsed time is exact in binary, so
 * a tween of 0.25 seconds ends in its fourth frame and many expectations can demand equality.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/rect_transform.hpp"
#include "tests/common/test_world.hpp"
#include "tests/engine/tween/tween_fixture.hpp"

namespace {

using engine::LoopType;
using engine::SequenceHandle;
using engine::Tween;
using engine::TweenHandle;
using engine::Vec2;
using engine::Vec3;

using tween_test::AngleBetween;
using tween_test::kFrame;

class SequenceTest : public ::testing::Test {
 protected:
  // Declared first because the members below are initialised from it in order of declaration;
  // moving it down would make them use a world that is not built yet.
  testing_world::TestWorld world{kFrame};
  engine::Engine& e = world.Engine();
  engine::Transform& tr = e.CreateObject("object").Transform();
  engine::RectTransform& rect = e.CreateObject("ui").AddComponent<engine::RectTransform>();
};

TEST_F(SequenceTest, LoopTypesOverThreePlays) {
  struct Case {
    LoopType type;
    int loops;
    float atQuarterOfPlay[3];  // a scale going 0 -> 1 in one second, linear
    float atEnd;
    // Counts the forward plays that reach their end: a yoyo of three runs forward, back, forward,
    // so the child completes twice.
    int childCallbacks;
  };
  const Case cases[] = {
      {LoopType::Restart, 3, {0.25f, 0.25f, 0.25f}, 1, 3},
      {LoopType::Yoyo, 3, {0.25f, 0.75f, 0.25f}, 1, 2},
      {LoopType::Yoyo, 2, {0.25f, 0.75f, 0.75f}, 0, 1},
      {LoopType::Incremental, 3, {0.25f, 1.25f, 2.25f}, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << engine::LoopTypeName(c.type) << " x" << c.loops);
    int childDone = 0;
    int sequenceDone = 0;
    // AnchorPos is used without From(), so it starts from the value found at creation; without
    // this reset a row would begin where the row before it ended.
    rect.SetAnchoredPosition({0, 0});
    const SequenceHandle s = Tween::Sequence();
    s.Join(Tween::Scale(tr, 1.0f, 1).From(0.0f).OnComplete([&] { ++childDone; }));
    s.Join(Tween::AnchorPos(rect, {10, -20}, 1));
    s.SetLoops(c.loops, c.type).OnComplete([&] { ++sequenceDone; });
    EXPECT_EQ(s.Duration(), 1.0f);
    for (int play = 0; play < c.loops; ++play) {
      world.Step(4);
      EXPECT_FLOAT_EQ(tr.LocalScale().x, c.atQuarterOfPlay[play]) << "play " << play;
      EXPECT_FLOAT_EQ(rect.AnchoredPosition().x, 10 * c.atQuarterOfPlay[play]) << "play " << play;
      // Twelve more frames complete a play of sixteen. The last play gets eleven, which leaves it
      // one frame short so that the checks after the loop see the moment before completion.
      world.Step(play + 1 < c.loops ? 12 : 11);
      EXPECT_EQ(s.CompletedLoops(), play + 1 < c.loops ? play + 1 : play);
    }
    EXPECT_EQ(sequenceDone, 0);
    world.Step();
    EXPECT_EQ(tr.LocalScale(), Vec3(c.atEnd));
    // Incremental starts each play where the last one ended: three plays of (10, -20) add up to
    // (30, -60). A yoyo of two ends back at its start, so the factor is 0.
    EXPECT_EQ(rect.AnchoredPosition(), Vec2(10, -20) * c.atEnd);
    EXPECT_EQ(sequenceDone, 1);
    EXPECT_EQ(childDone, c.childCallbacks);
    EXPECT_FALSE(s.IsActive());
    world.Step(16);
    EXPECT_EQ(sequenceDone, 1);
    EXPECT_EQ(tr.LocalScale(), Vec3(c.atEnd)) << "a finished sequence still wrote";
  }
}

TEST_F(SequenceTest, IncrementalRotationKeepsTurningTheSameWay) {
  tr.SetLocalRotation(engine::QuatIdentity());
  const SequenceHandle s = Tween::Sequence();
  s.Join(Tween::Rotate(tr, {0, 0, 100}, 1)).SetLoops(3, LoopType::Incremental);
  world.Step(16 + 8);  // half way through the second play: 150 degrees
  EXPECT_NEAR(AngleBetween(tr.LocalRotation(), engine::QuatFromEuler({0, 0, 150})), 0, 1e-2f);
  world.Step(24);
  EXPECT_FALSE(s.IsActive());
  EXPECT_NEAR(AngleBetween(tr.LocalRotation(), engine::QuatFromEuler({0, 0, 300})), 0, 1e-2f);
}

TEST_F(SequenceTest, ForEverKeepsPlayingUntilKilledAndKillWritesNothingMore) {
  int called = 0;
  const SequenceHandle s = Tween::Sequence();
  const TweenHandle child = Tween::Scale(tr, 2.0f, 0.5f).From(1.0f);
  s.Join(child).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++called; });
  world.Step(16 * 50 + 4);  // a hundred plays and a half of one
  EXPECT_TRUE(s.IsActive());
  EXPECT_TRUE(child.IsActive());
  EXPECT_EQ(s.CompletedLoops(), 100);
  EXPECT_FLOAT_EQ(tr.LocalScale().x, 1.5f);
  s.Kill();
  EXPECT_FALSE(s.IsActive());
  EXPECT_FALSE(child.IsActive()) << "killing a sequence ends its tweens";
  // 7 lies outside the 1 to 2 range of the tween, so a late write would show.
  tr.SetLocalScale(Vec3(7));
  world.Step(20);
  EXPECT_EQ(tr.LocalScale(), Vec3(7));
  EXPECT_EQ(called, 0);
  EXPECT_EQ(Tween::PlayingTweens(), 0);
}

TEST_F(SequenceTest, ARealTimeSequenceKeepsPlayingAtTimeScaleZeroAndAScaledOneStops) {
  auto& other = e.CreateObject("other").Transform();
  const SequenceHandle real = Tween::Sequence();
  real.Join(Tween::Move(tr, {1, 0, 0}, 1)).SetRealTime(true);
  const SequenceHandle scaled = Tween::Sequence();
  // The tween's own clock does not count inside a sequence: the sequence's does.
  scaled.Join(Tween::Move(other, {1, 0, 0}, 1).SetRealTime(true));
  // Set before the first frame, so the scaled sequence never advances and is still active after
  // the second that finishes the real-time one.
  e.Time().SetScale(0);
  world.Step(8);
  EXPECT_FLOAT_EQ(tr.Position().x, 0.5f);
  EXPECT_EQ(other.Position().x, 0.0f);
  world.Step(8);
  EXPECT_FALSE(real.IsActive());
  EXPECT_TRUE(scaled.IsActive());
}

TEST_F(SequenceTest, AppendedTweensFollowJoinedOnesPlayTogether) {
  std::vector<std::string> order;
  auto& other = e.CreateObject("other").Transform();
  const SequenceHandle s = Tween::Sequence();
  s.Join(Tween::Move(tr, {1, 0, 0}, 0.5f).OnComplete([&] { order.push_back("a"); }));
  s.Join(Tween::Move(other, {0, 1, 0}, 0.25f).OnComplete([&] { order.push_back("b"); }));
  s.Append(Tween::Scale(tr, 3.0f, 0.5f).OnComplete([&] { order.push_back("c"); }));
  s.OnComplete([&] { order.push_back("sequence"); });
  // The appended tween starts after the longest joined one, at 0.5 seconds, not after the last one
  // joined, which ends at 0.25: 0.5 + 0.5 = 1.
  EXPECT_EQ(s.Duration(), 1.0f);
  world.Step(4);
  EXPECT_FLOAT_EQ(tr.Position().x, 0.5f);
  EXPECT_EQ(other.Position().y, 1.0f);
  EXPECT_EQ(tr.LocalScale(), Vec3(1)) << "the appended tween began early";
  world.Step(8);
  EXPECT_FLOAT_EQ(tr.LocalScale().x, 2.0f);
  world.Step(4);
  const std::vector<std::string> want{"b", "a", "c", "sequence"};
  EXPECT_EQ(order, want);
}

// With no tweens a play lasts no time, so repeating it for ever would never reach an end; the
// sequence is expected to complete once, in the first frame, instead.
TEST_F(SequenceTest, AnEmptySequenceEndsAtOnceEvenWhenLoopingForEver) {
  int called = 0;
  const SequenceHandle s = Tween::Sequence();
  s.SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++called; });
  tr.SetPosition({2, 3, 4});
  world.Step();
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(called, 1);
  EXPECT_EQ(tr.Position(), Vec3(2, 3, 4));
}

TEST_F(SequenceTest, ADestroyedTargetLeavesTheSequenceQuietlyAndTheRestPlaysOn) {
  auto& doomed = e.CreateObject("doomed");
  int called = 0;
  const SequenceHandle s = Tween::Sequence();
  const TweenHandle gone = Tween::Move(doomed.Transform(), {9, 9, 9}, 1).OnComplete([&] { ++called; });
  s.Join(gone).Join(Tween::Scale(tr, 2.0f, 1)).SetLoops(2, LoopType::Restart);
  world.Step(4);
  e.DestroyImmediate(doomed);
  // 32 frames in all, two plays of one second: the sequence keeps its length and loop count
  // without the lost tween.
  world.Step(28);
  EXPECT_FALSE(gone.IsActive());
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(tr.LocalScale(), Vec3(2));
  EXPECT_EQ(called, 0);
}

TEST_F(SequenceTest, CallbacksMayKillSiblingsTheirSequenceOrThemselves) {
  auto& a = e.CreateObject("a").Transform();
  auto& b = e.CreateObject("b").Transform();
  {  // the first child kills the second, which then neither writes nor completes
    int bDone = 0;
    const SequenceHandle s = Tween::Sequence();
    TweenHandle second;
    s.Join(Tween::Scale(a, 2.0f, 0.25f).OnComplete([&] { second.Kill(); }));
    second = Tween::Scale(b, 2.0f, 0.25f).OnComplete([&] { ++bDone; });
    s.Join(second);
    world.Step(4);
    EXPECT_EQ(bDone, 0);
    EXPECT_FALSE(s.IsActive());
    // Both tweens would end in the fourth frame, but the first is walked earlier, so the second
    // keeps what it wrote in the third: 1 + 0.75 = 1.75.
    EXPECT_LT(b.LocalScale().x, 2.0f);
  }
  {  // a child kills its own sequence and then itself
    const SequenceHandle s = Tween::Sequence();
    TweenHandle self;
    self = Tween::Scale(a, 3.0f, 0.25f).OnComplete([&] {
      s.Kill();
      self.Kill();
      // Made inside a callback, this tween first advances in the next frame, where it ends at 5; a
      // surviving sibling would be heading for 9.
      Tween::Scale(b, 5.0f, 0.0625f);
    });
    s.Join(self).Join(Tween::Scale(b, 9.0f, 0.5f)).SetLoops(-1, LoopType::Restart);
    world.Step(4);
    EXPECT_FALSE(s.IsActive());
    world.Step();
    EXPECT_EQ(b.LocalScale(), Vec3(5));
    EXPECT_EQ(Tween::PlayingTweens(), 0);
    EXPECT_EQ(Tween::PlayingSequences(), 0);
  }
  {  // a looping child that replaces its callback keeps the new one for the next play
    std::vector<int> calls;
    const SequenceHandle s = Tween::Sequence();
    TweenHandle child;
    child = Tween::Scale(a, 2.0f, 0.25f).OnComplete([&] {
      calls.push_back(1);
      // Replaces the callback while it is running. The new one has to wait for the next play,
      // which gives 1, 2, 2 over three plays of four frames.
      child.OnComplete([&] { calls.push_back(2); });
    });
    s.Join(child).SetLoops(3, LoopType::Restart);
    world.Step(12);
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
  }
}

TEST_F(SequenceTest, StartValuesAreShownAtOnceAndTheRotationCanRunBackwards) {
  // An interface element that starts turned by 90 degrees about z and turns back to 0, while it
  // slides, all in one real-time yoyo.
  const SequenceHandle s = Tween::Sequence();
  s.SetRealTime(true);
  s.Join(Tween::AnchorPos(rect, {100, 0}, 1).From(Vec2{-100, 0}));
  s.Join(Tween::Rotate(tr, {0, 0, 0}, 1).From(Vec3{0, 0, 90}));
  s.SetLoops(-1, LoopType::Yoyo);
  EXPECT_EQ(rect.AnchoredPosition(), Vec2(-100, 0));
  EXPECT_NEAR(AngleBetween(tr.LocalRotation(), engine::QuatFromEuler({0, 0, 90})), 0, 1e-3f);
  e.Time().SetScale(0);
  world.Step(16);
  EXPECT_NEAR(AngleBetween(tr.LocalRotation(), engine::QuatIdentity()), 0, 1e-3f);
  // Eight frames into the play back: the slide from 100 to -100 passes 0 and the turn from 0 to 90
  // is at 45.
  world.Step(8);
  EXPECT_FLOAT_EQ(rect.AnchoredPosition().x, 0.0f);
  EXPECT_NEAR(AngleBetween(tr.LocalRotation(), engine::QuatIdentity()), 45, 1e-2f);
}

}  // namespace
