/*
 * Checks single tweens from creation to their end: the values written on the way, when callbacks
 * run, which clock counts, and what handles do once their tween is over. A test makes a tween,
 * steps the world by frames of 1/16 second and compares the target with the eased value. Several
 * tests lean on two rules of the frame walk: tweens advance in the order they were made, and one
 * made inside a callback waits for the next frame. Tween records are reused, so a handle must also
 * tell its own tween from a later one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/renderer.hpp"
#include "engine/tween/tween.hpp"
#include "engine/tween/tween_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "tests/common/test_world.hpp"
#include "tests/engine/tween/tween_fixture.hpp"

namespace {

using engine::Color;
using engine::Ease;
using engine::Quat;
using engine::Tween;
using engine::TweenHandle;
using engine::Vec2;
using engine::Vec3;

using tween_test::AngleBetween;
using tween_test::kFrame;

void ExpectVec(const Vec3& got, const Vec3& want, float tol = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}


class TweenTest : public ::testing::Test {
 protected:
  testing_world::TestWorld world{kFrame};
  engine::Engine& e = world.Engine();
  engine::SceneObject& parent = e.CreateObject("parent");
  engine::SceneObject& object = e.CreateObject("object", &parent.Transform());
  engine::Transform& tr = object.Transform();

  // Gives the parent an offset and a scale of 2, so that world and local positions of the child
  // differ and a tween that mixed them up would miss its value.
  void SetUp() override {
    parent.Transform().SetPosition({10, 0, 5});
    parent.Transform().SetLocalScale(Vec3(2));
  }
};

TEST_F(TweenTest, EachKindPassesItsQuartersAndEndsExactlyOnItsValue) {
  auto& rend = object.AddComponent<engine::Renderer>();
  auto& rect = e.CreateObject("ui").AddComponent<engine::RectTransform>();
  rend.GetMaterial(0).color = Color{0, 0, 0, 1};
  tr.SetPosition({0, 0, 0});
  tr.SetLocalScale(Vec3(1));
  rect.SetAnchoredPosition({0, 0});

  struct Case {
    std::string name;
    // A factory rather than a finished tween, because a tween takes its start value when it is
    // made, and that must happen after the row's reset in the loop.
    std::function<TweenHandle()> make;
    std::function<Vec3()> read;  // the driven value, as up to three numbers
    Vec3 quarter, half, end;     // with OutQuad: 0.4375 and 0.75 of the way
  };
  // The rows start from position 0, scale 1, or black with alpha 1. Uniform scale from 1 to 3 is 1
  // + 2 * 0.4375 = 1.875 at a quarter; the alpha falls from 1 to 0 and reads 1 - 0.4375 = 0.5625.
  const Case cases[] = {
      {"world position", [&] { return Tween::Move(tr, {4, 8, -4}, 1); },
       [&] { return tr.Position(); }, {1.75f, 3.5f, -1.75f}, {3, 6, -3}, {4, 8, -4}},
      {"uniform scale", [&] { return Tween::Scale(tr, 3.0f, 1); },
       [&] { return tr.LocalScale(); }, Vec3(1.875f), Vec3(2.5f), Vec3(3)},
      {"scale per axis", [&] { return Tween::Scale(tr, Vec3{1, 5, 9}, 1); },
       [&] { return tr.LocalScale(); }, {1, 2.75f, 4.5f}, {1, 4, 7}, {1, 5, 9}},
      {"colour", [&] { return Tween::Color(rend, Color{1, 0.5f, 0, 0}, 1); },
       [&] {
         const Color c = rend.GetMaterial(0).color;
         return Vec3(c.r, c.g, c.a);
       },
       {0.4375f, 0.21875f, 0.5625f}, {0.75f, 0.375f, 0.25f}, {1, 0.5f, 0}},
      {"anchored position", [&] { return Tween::AnchorPos(rect, {-40, 12.5f}, 1); },
       [&] { return Vec3(rect.AnchoredPosition(), 0); }, {-17.5f, 5.46875f, 0},
       {-30, 9.375f, 0}, {-40, 12.5f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tr.SetPosition({0, 0, 0});
    tr.SetLocalScale(Vec3(1));
    rend.GetMaterial(0).color = Color{0, 0, 0, 1};
    rect.SetAnchoredPosition({0, 0});
    int called = 0;
    // No row ends on -1 in all three components, so a callback that never ran cannot pass for one
    // that did.
    Vec3 seenInCallback{-1};
    const TweenHandle h = c.make().SetEase(Ease::OutQuad).OnComplete([&] {
      ++called;
      seenInCallback = c.read();
    });
    world.Step(4);
    ExpectVec(c.read(), c.quarter);
    world.Step(4);
    ExpectVec(c.read(), c.half);
    world.Step(7);
    EXPECT_TRUE(h.IsActive());
    EXPECT_EQ(called, 0);
    world.Step(1);  // the sixteenth frame: one second has passed
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(called, 1);
    ExpectVec(seenInCallback, c.end);  // written before the callback runs
    // A world position goes through the parent's matrix, so only it may be off by rounding.
    if (c.name != "world position") {
      EXPECT_EQ(c.read(), c.end);  // exact, not merely near
    }
    world.Step(3);
    EXPECT_EQ(called, 1);
  }
}

TEST_F(TweenTest, CallbackRunsInTheTweenPhaseOfTheCompletingFrame) {
  std::vector<std::string> order;
  struct Late : engine::Component {
    std::vector<std::string>* order;
    void OnUpdate() override { order->push_back("update " + std::to_string(engine::Time::FrameCount())); }
    void OnLateUpdate() override { order->push_back("late " + std::to_string(engine::Time::FrameCount())); }
  };
  // The pointer has no default and OnUpdate follows it, so it must be set before the first step.
  object.AddComponent<Late>().order = &order;
  // 0.125 seconds are two frames, so the callback belongs to frame 2, after that frame's updates
  // and before its late updates.
  Tween::Move(tr, {1, 1, 1}, 0.125f).OnComplete([&] {
    order.push_back("done " + std::to_string(engine::Time::FrameCount()));
  });
  world.Step(2);
  const std::vector<std::string> want{"update 1", "late 1", "update 2", "done 2", "late 2"};
  EXPECT_EQ(order, want);
}

TEST_F(TweenTest, StartsFromTheValueAtCreationOrFromAGivenOneAppliedAtOnce) {
  tr.SetLocalScale(Vec3(1));
  // Moving the target after creation does not change where the tween starts.
  const TweenHandle a = Tween::Scale(tr, 3.0f, 1);
  tr.SetLocalScale(Vec3(100));
  world.Step(8);
  // Half way from 1 to 3. Had the start been read late, from 100, it would be 51.5.
  ExpectVec(tr.LocalScale(), Vec3(2));
  a.Kill();

  tr.SetLocalRotation(engine::QuatFromEuler({0, 0, 10}));
  const TweenHandle b = Tween::Rotate(tr, {0, 0, 90}, 1).From(Vec3{0, 0, 50});
  EXPECT_LT(AngleBetween(tr.LocalRotation(), engine::QuatFromEuler({0, 0, 50})), 1e-3f)
      << "From() writes its value before any frame";
  world.Step(8);
  // Half way from the given 50 to 90; a start from the 10 degrees set before would give 50.
  EXPECT_NEAR(AngleBetween(tr.LocalRotation(), engine::QuatFromEuler({0, 0, 70})), 0, 1e-2f);
  b.Kill();

  auto& rend = object.AddComponent<engine::Renderer>();
  Tween::Color(rend, Color::White(), 1).From(Color{0, 0, 0, 0});
  EXPECT_EQ(rend.GetMaterial(0).color, (Color{0, 0, 0, 0}));
  Tween::Scale(tr, 2.0f, 1).From(0.5f);
  EXPECT_EQ(tr.LocalScale(), Vec3(0.5f));
}

TEST_F(TweenTest, AWorldRotationTurnsTheChildWhateverItsParentsTurn) {
  // Hides the fixture's parent of the same name; this one is turned rather than moved and scaled.
  auto& parent = e.CreateObject("parent").Transform();
  parent.SetLocalEulerAngles({0, 0, 40});
  auto& child = e.CreateObject("child", &parent).Transform();
  Tween::RotateWorld(child, {0, 0, 0}, 1).From(Vec3{0, 0, 100});
  EXPECT_LT(AngleBetween(child.Rotation(), engine::QuatFromEuler({0, 0, 100})), 1e-3f)
      << "From() gives world angles";
  world.Step(8);
  EXPECT_NEAR(AngleBetween(child.Rotation(), engine::QuatFromEuler({0, 0, 50})), 0, 1e-2f);
  world.Step(8);
  EXPECT_NEAR(AngleBetween(child.Rotation(), engine::QuatIdentity()), 0, 1e-3f);
  // The parent's 40 degrees remain, so a world angle of 0 needs a local one of -40.
  EXPECT_NEAR(AngleBetween(child.LocalRotation(), engine::QuatFromEuler({0, 0, -40})), 0, 1e-3f);
  // Rotate keeps to the local rotation under the same parent.
  Tween::Rotate(child, {0, 0, 10}, 1);
  world.Step(16);
  EXPECT_NEAR(AngleBetween(child.LocalRotation(), engine::QuatFromEuler({0, 0, 10})), 0, 1e-3f);
}

TEST_F(TweenTest, ScaledTweensStopAtTimeScaleZeroAndRealTimeOnesGoOn) {
  auto& other = e.CreateObject("other").Transform();
  const TweenHandle scaled = Tween::Move(tr, tr.Position() + Vec3(1, 0, 0), 1);
  const TweenHandle real = Tween::Move(other, {1, 0, 0}, 1).SetRealTime(true);
  world.Step(4);
  e.Time().SetScale(0);
  world.Step(4);
  EXPECT_FLOAT_EQ(scaled.Elapsed(), 0.25f);
  EXPECT_FLOAT_EQ(real.Elapsed(), 0.5f);
  EXPECT_FLOAT_EQ(other.Position().x, 0.5f);
  e.Time().SetScale(2);
  world.Step(4);
  // 0.25 at scale 1, nothing at scale 0, then 0.25 real seconds at scale 2: 0.25 + 0 + 0.5 = 0.75.
  // The real-time tween gets there too, in three equal parts.
  EXPECT_FLOAT_EQ(scaled.Elapsed(), 0.75f);
  EXPECT_FLOAT_EQ(real.Elapsed(), 0.75f);
}

TEST_F(TweenTest, ATweenMadeInACallbackFirstAdvancesInTheNextFrame) {
  TweenHandle second;
  auto& other = e.CreateObject("other").Transform();
  // Moves to where it already is, so it serves as a timer of one frame.
  Tween::Move(tr, tr.Position(), 0.0625f).OnComplete([&] {
    second = Tween::Move(other, {16, 0, 0}, 1);
  });
  world.Step();
  ASSERT_TRUE(second.IsActive());
  EXPECT_EQ(second.Elapsed(), 0.0f);
  EXPECT_EQ(other.Position().x, 0.0f);
  world.Step();
  EXPECT_EQ(second.Elapsed(), 0.0625f);
  // One frame of sixteen on the way to 16 is 1; advancing in the frame that made the tween would
  // have given this value a frame earlier.
  EXPECT_EQ(other.Position().x, 1.0f);
}

TEST_F(TweenTest, KillingAndMakingTweensInsideCallbacksIsSafe) {
  // A tween that kills itself in its callback, one that kills a later tween before it advances,
  // and one that makes far more tweens than the capacity (the storage grows under the walk).
  e.Extension<engine::TweenSystem>().SetCapacity(4, 1);
  auto& victimTarget = e.CreateObject("victim").Transform();
  TweenHandle self;
  TweenHandle victim;
  std::vector<TweenHandle> made;
  // Kill(true) on a running tween calls its callback, so inside that callback it must do nothing,
  // or it would call itself without end.
  self = Tween::Move(tr, tr.Position(), 0.0625f).OnComplete([&] { self.Kill(); self.Kill(true); });
  Tween::Scale(tr, 1.0f, 0.0625f).OnComplete([&] {
    // The victim was made later, so the walk has not reached it in this frame. Its handle is
    // filled in below, before the first step.
    victim.Kill();
    for (int i = 0; i < 64; ++i) made.push_back(Tween::Scale(victimTarget, 5.0f, 1));
  });
  victim = Tween::Move(victimTarget, {9, 9, 9}, 1).OnComplete([] { FAIL() << "killed tween completed"; });
  world.Step();
  EXPECT_FALSE(self.IsActive());
  EXPECT_FALSE(victim.IsActive());
  EXPECT_EQ(victimTarget.Position(), Vec3(0)) << "a tween killed earlier in the frame wrote";
  ASSERT_EQ(made.size(), 64u);
  for (const TweenHandle& h : made) EXPECT_TRUE(h.IsActive());
  EXPECT_EQ(Tween::PlayingTweens(), 64);
  world.Step(16);
  EXPECT_EQ(Tween::PlayingTweens(), 0);
  EXPECT_EQ(victimTarget.LocalScale(), Vec3(5));
}

TEST_F(TweenTest, ARecordKilledBehindTheWalkIsNotListedTwiceWhenReused) {
  // The first tween has already advanced this frame when the second one's callback kills it; a
  // tween made after the frame that reuses its record must still advance once a frame.
  auto& other = e.CreateObject("other").Transform();
  const TweenHandle early = Tween::Scale(tr, 5.0f, 1);
  Tween::Scale(other, 1.0f, 0.0625f).OnComplete([&] { early.Kill(); });
  world.Step();
  for (int frame = 0; frame < 3; ++frame) {
    std::vector<TweenHandle> made;
    // Several at once, so that one of them can take up the freed record. If that record stood in
    // the walk twice, its tween would show 0.125 after one frame.
    for (int i = 0; i < 4; ++i) made.push_back(Tween::Scale(other, 2.0f, 1));
    world.Step();
    for (const TweenHandle& h : made) EXPECT_EQ(h.Elapsed(), 0.0625f) << "frame " << frame;
    for (const TweenHandle& h : made) h.Kill();
  }
}

TEST_F(TweenTest, KillEndsWhereItStandsOrCompletesOnRequest) {
  int called = 0;
  tr.SetLocalScale(Vec3(0));
  const TweenHandle a = Tween::Scale(tr, 4.0f, 1).OnComplete([&] { ++called; });
  world.Step(4);
  a.Kill();
  world.Step(20);
  // A quarter of the way from 0 to 4, and it stays there.
  EXPECT_EQ(tr.LocalScale(), Vec3(1));
  EXPECT_EQ(called, 0);

  const TweenHandle b = Tween::Scale(tr, 4.0f, 1).OnComplete([&] { ++called; });
  world.Step(4);
  b.Kill(true);
  // No step is needed: Kill(true) writes the end value and runs the callback before it returns.
  EXPECT_EQ(tr.LocalScale(), Vec3(4));
  EXPECT_EQ(called, 1);
  b.Kill(true);  // stale: nothing more
  EXPECT_EQ(called, 1);
}

TEST_F(TweenTest, AStaleHandleNeverReachesTheTweenThatReusedItsRecord) {
  const TweenHandle old = Tween::Scale(tr, 2.0f, 0.0625f);
  world.Step(2);  // completes, and the record becomes free for the next tween
  auto& other = e.CreateObject("other").Transform();
  const TweenHandle fresh = Tween::Scale(other, 3.0f, 1);
  ASSERT_FALSE(old.IsActive());
  old.Kill();
  old.SetEase(Ease::InBack);
  // From() on a live handle writes at once, so if the stale handle reached the fresh tween, the
  // scale checked below would be 100.
  old.From(100.0f);
  EXPECT_TRUE(fresh.IsActive());
  EXPECT_EQ(other.LocalScale(), Vec3(1));
  EXPECT_EQ(old.Duration(), 0.0f);
  EXPECT_EQ(TweenHandle{}.IsActive(), false);
}

TEST_F(TweenTest, ATweenOnADestroyedTargetEndsQuietly) {
  auto& doomed = e.CreateObject("doomed");
  auto& rend = doomed.AddComponent<engine::Renderer>();
  int called = 0;
  const TweenHandle move = Tween::Move(doomed.Transform(), {5, 5, 5}, 1).OnComplete([&] { ++called; });
  const TweenHandle tint = Tween::Color(rend, Color::Red(), 1).OnComplete([&] { ++called; });
  world.Step(2);
  e.Destroy(doomed);
  world.Step();  // the object goes at the end of this frame
  world.Step(30);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(tint.IsActive());
  EXPECT_EQ(called, 0);
  EXPECT_EQ(Tween::PlayingTweens(), 0);
  move.Kill(true);  // nothing to complete on a target that is gone
  EXPECT_EQ(called, 0);
}

TEST_F(TweenTest, RotationTakesTheShortestWay) {
  struct Case {
    Vec3 from, to;
    Vec3 halfway;  // Euler angles at half the duration, linear ease
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 270}, {0, 0, -45}},     // a quarter turn back, not three forward
      {{0, 0, 350}, {0, 0, 10}, {0, 0, 0}},      // across 0
      {{0, 0, 0}, {0, 0, 190}, {0, 0, -85}},
      {{0, 0, 90}, {0, 0, -60}, {0, 0, 15}},
      {{0, 30, 0}, {0, 90, 0}, {0, 60, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "to z " << c.to.z << " y " << c.to.y);
    tr.SetLocalEulerAngles(c.from);
    Tween::Rotate(tr, c.to, 1);
    world.Step(8);
    // AngleBetween never gives more than 180, so this is half of the shorter way. It has no sign:
    // for 0 to 270 it is 45, which a turn to +45 would satisfy too, and the check against halfway
    // settles the direction.
    const float halfAngle = AngleBetween(engine::QuatFromEuler(c.from), engine::QuatFromEuler(c.to)) / 2;
    EXPECT_NEAR(AngleBetween(tr.LocalRotation(), engine::QuatFromEuler(c.from)), halfAngle, 1e-2f);
    EXPECT_NEAR(AngleBetween(tr.LocalRotation(), engine::QuatFromEuler(c.halfway)), 0, 1e-2f);
    // Runs the tween to its end, so that it cannot write over the start of the next row.
    world.Step(8);
    EXPECT_NEAR(AngleBetween(tr.LocalRotation(), engine::QuatFromEuler(c.to)), 0, 1e-3f);
  }
}

TEST_F(TweenTest, TheFlipTurnsHalfOverAboutZAndItsCompletionSetsItUpright) {
  tr.SetLocalRotation(engine::QuatIdentity());
  bool reset = false;
  Tween::Rotate(tr, {0, 0, -180}, 0.4f).SetEase(Ease::OutQuad).OnComplete([&] {
    tr.SetLocalRotation(engine::QuatIdentity());
    reset = true;
  });
  // Half way through its time OutQuad has turned 3/4 of the half turn, about z only.
  world.Step(3);
  // Three frames are 0.1875 of 0.4 seconds, a share of 0.46875; OutQuad makes that about 0.718, or
  // 129 degrees of the 180.
  const float p = engine::EaseValue(Ease::OutQuad, 0.1875f / 0.4f);
  const Vec3 up = tr.LocalRotation() * Vec3(0, 1, 0);
  EXPECT_NEAR(up.z, 0, 1e-5f) << "the flip left the model's x-y plane";
  EXPECT_NEAR(AngleBetween(tr.LocalRotation(), engine::QuatIdentity()), 180 * p, 1e-2f);
  world.Step(3);
  EXPECT_FALSE(reset);
  world.Step(1);  // 0.4375 s
  ASSERT_TRUE(reset);
  // The end value of -180 degrees is written before the callback runs, so the reset is the last
  // write and stays.
  EXPECT_EQ(tr.LocalRotation(), engine::QuatIdentity());
  world.Step(4);
  EXPECT_EQ(tr.LocalRotation(), engine::QuatIdentity()) << "something kept turning the model";
}

TEST_F(TweenTest, CapacityIsReservedAndGoingPastItWarnsOnce) {
  auto& sys = e.Extension<engine::TweenSystem>();
  sys.SetCapacity(5000, 1000);
  EXPECT_EQ(sys.TweenCapacity(), 5000);
  EXPECT_EQ(sys.SequenceCapacity(), 1000);
  auto warnings = [&] {
    int n = 0;
    for (const auto& l : world.LogLines()) n += l.level == engine::LogLevel::Warning ? 1 : 0;
    return n;
  };
  for (int i = 0; i < 5000; ++i) Tween::Scale(tr, 2.0f, 1);
  for (int i = 0; i < 1000; ++i) Tween::Sequence();
  EXPECT_EQ(warnings(), 0);
  // The 5001st tween is the first without a reserved place, and doubles the capacity.
  Tween::Scale(tr, 2.0f, 1);
  EXPECT_EQ(world.CountLog(
                "Tween capacity of 5000 tweens reached: growing to 10000 (raise it with SetCapacity)"),
            1);
  // Takes the total to 17001, past the grown capacity of 10000 as well, which must not warn again.
  // The sequences, 2001 against 1000, add the second warning.
  for (int i = 0; i < 12000; ++i) Tween::Scale(tr, 2.0f, 1);
  for (int i = 0; i < 1001; ++i) Tween::Sequence();
  EXPECT_EQ(warnings(), 2) << "one line per kind, however far it grows";
  EXPECT_EQ(Tween::PlayingTweens(), 17001);
  world.Step(16);
  EXPECT_EQ(Tween::PlayingTweens(), 0);
  EXPECT_EQ(Tween::PlayingSequences(), 0);
}

// Uses no fixture, because the first engine has to be gone before the second is built.
TEST(TweenEngines, EachEngineHasItsOwnSystemAndOldHandlesStayStale) {
  TweenHandle fromFirst;
  {
    testing_world::TestWorld first{kFrame};
    auto& t = first.Engine().CreateObject("a").Transform();
    fromFirst = Tween::Scale(t, 2.0f, 1);
    first.Step();
    EXPECT_TRUE(fromFirst.IsActive());
  }
  EXPECT_FALSE(fromFirst.IsActive()) << "no engine: nothing is active";
  testing_world::TestWorld second{kFrame};
  auto& t = second.Engine().CreateObject("b").Transform();
  // The first tween of its engine, as fromFirst was of the other, so the place of the record alone
  // could not tell them apart.
  const TweenHandle fresh = Tween::Scale(t, 3.0f, 1);
  EXPECT_FALSE(fromFirst.IsActive()) << "a handle from a gone engine named a new engine's tween";
  fromFirst.Kill();
  EXPECT_TRUE(fresh.IsActive());
  EXPECT_EQ(Tween::PlayingTweens(), 1);
}

TEST_F(TweenTest, TheHopStacksOnWhereTheModelStandsWhenEachTweenStarts) {
  // The tile hop: rise then fall, swell then settle, a colour blend and the flip, all OutQuad and
  // their follow-ups InQuad, started from where the model is at that moment.
  auto& rend = object.AddComponent<engine::Renderer>();
  tr.SetPosition({3, 0, 4});
  tr.SetLocalScale(Vec3(0.8f));
  auto hop = [&](Color to) {
    const Vec3 p = tr.Position();
    // The callback runs after hop has returned, so it captures this and reaches tr through it; a
    // reference to the local p would be dangling by then.
    Tween::Move(tr, p + Vec3(0, 0.3f, 0), 0.2f).SetEase(Ease::OutQuad).OnComplete([this] {
      // The position is read when the rise has ended, so the fall starts from wherever the model
      // stands at that moment.
      Tween::Move(tr, tr.Position() - Vec3(0, 0.3f, 0), 0.2f).SetEase(Ease::InQuad);
    });
    Tween::Scale(tr, 1.0f, 0.2f).SetEase(Ease::OutQuad).OnComplete([this] {
      Tween::Scale(tr, 0.8f, 0.2f).SetEase(Ease::InQuad);
    });
    Tween::Color(rend, to, 0.4f).SetEase(Ease::OutQuad);
    Tween::Rotate(tr, {0, 0, -180}, 0.4f).SetEase(Ease::OutQuad).OnComplete([this] {
      tr.SetLocalRotation(engine::QuatIdentity());
    });
  };
  hop(Color::Red());
  // 0.25 s: the rise ended in the fourth frame at its top; the fall it started there has not
  // advanced yet.
  world.Step(4);
  EXPECT_NEAR(tr.Position().y, 0.3f, 1e-5f);
  EXPECT_EQ(Tween::PlayingTweens(), 4);  // fall, settle, colour, flip
  // A second hop rises 0.3 above where the model now stands (its rise, made later, writes after
  // the first fall in every frame), and its own fall lowers it by 0.3 from that top.
  hop(Color::Blue());
  // 0.2 seconds end in the fourth frame, so the second rise reaches 0.3 + 0.3. The first fall also
  // ends here, but writes earlier in the frame.
  world.Step(4);
  EXPECT_NEAR(tr.Position().y, 0.6f, 1e-5f);
  world.Step(20);
  EXPECT_EQ(Tween::PlayingTweens(), 0);
  // The second fall goes from 0.6 to 0.3. What the first fall wrote was overwritten, so the model
  // stays 0.3 above its start.
  EXPECT_NEAR(tr.Position().y, 0.3f, 1e-5f);
  EXPECT_NEAR(tr.Position().x, 3, 1e-5f);
  EXPECT_EQ(tr.LocalScale(), Vec3(0.8f));
  EXPECT_EQ(rend.GetMaterial(0).color, Color::Blue());
  EXPECT_EQ(tr.LocalRotation(), engine::QuatIdentity());
}

}  // namespace
