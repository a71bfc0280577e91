/*
 * Drives the swipe manager, the lane mover and the hold-to-drag mover one frame at a time and
 * checks flags, positions and log lines. The fixture queues a frame's input and steps the world;
 * the manager turns it into static flags, and the movers act on them in their own updates. Lane
 * changes also share state on the manager: a signed lane index and an isMoving flag that blocks a
 * second move. Because the flags and Instance are static, a test must look at them before stepping
 * again, and a world without a manager must clear Instance itself.
 */
#include "game/input/input_manager_example.hpp"

#include <gtest/gtest.h>

#include <string>

#include "game/input/player_movement_examples.hpp"
#include "game/util/vask_utility_input.hpp"
#include "tests/game/input/input_fixture.hpp"

namespace {

using engine::Vec2;
using hopfill::InputManagerExample;

// A copy of the manager's five static flags, so that one comparison also catches a flag that
// should not be set. Flags{} is the state with none set.
struct Flags {
  bool tap, left, right, up, down;
  friend bool operator==(const Flags&, const Flags&) = default;
};
Flags Now() {
  return {InputManagerExample::Tap, InputManagerExample::SwipeLeft, InputManagerExample::SwipeRight,
          InputManagerExample::SwipeUp, InputManagerExample::SwipeDown};
}
// Names the set flags for a failure message, since gtest cannot print a Flags readably.
std::string Show(const Flags& f) {
  return std::string(f.tap ? "tap " : "") + (f.left ? "left " : "") + (f.right ? "right " : "") +
         (f.up ? "up " : "") + (f.down ? "down " : "");
}

class Swipes : public input_testing::InputTest {
 protected:
  // The base fixture is built first, so the world and its input source exist here. The engine owns
  // the component; the reference holds only until its object is destroyed.
  Swipes() : manager(engine().CreateObject("Input").AddComponent<InputManagerExample>()) {}
  InputManagerExample& manager;
};

// Each case is press, move, release over three frames. The length of the offset is what counts,
// not either axis: (80, 80) is about 113 pixels and swipes although neither part reaches 100.
TEST_F(Swipes, TheOffsetMustPassOneHundredPixelsAndADiagonalCountsAsVertical) {
  struct Case {
    Vec2 offset;
    Flags flags;
  };
  const Case cases[] = {
      {{100, 0}, {}},  // exactly the threshold is not a swipe
      {{0, -100}, {}},
      {{70.7f, 70.7f}, {}},  // 99.98 pixels
      {{100.5f, 0}, {false, false, true, false, false}},
      {{-101, 0}, {false, true, false, false, false}},
      {{0, 101}, {false, false, false, true, false}},
      {{0, -101}, {false, false, false, false, true}},
      {{80, 80}, {false, false, false, true, false}},  // an exact diagonal is vertical
      {{80, -80}, {false, false, false, false, true}},
      {{-80, 80}, {false, false, false, true, false}},
      {{-120, 119}, {false, true, false, false, false}},  // a hair more across than up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset.x << ", " << c.offset.y);
    Mouse({500, 500}, 1);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(Now(), (Flags{true, false, false, false, false})) << Show(Now());
    Mouse(Vec2(500, 500) + c.offset);
    EXPECT_EQ(Now(), c.flags) << Show(Now());
    // Released at the full offset, so a manager that also measured on release would raise a flag
    // here.
    Mouse(Vec2(500, 500) + c.offset, -1);
    EXPECT_EQ(Now(), Flags{}) << "a release never swipes and the flags last one frame";
  }
}

// The swipe itself ends the drag, so the later moves of 400 pixels give nothing while the button
// stays down. The new press at (900, 900) becomes the origin, and 700 is then 200 pixels to the
// left.
TEST_F(Swipes, APressGivesOneSwipeAndTheNextNeedsANewPress) {
  Mouse({500, 500}, 1);
  Mouse({650, 500});
  EXPECT_TRUE(InputManagerExample::SwipeRight);
  EXPECT_FALSE(manager.IsDragging());
  Mouse({900, 500});
  Mouse({900, 900});
  EXPECT_EQ(Now(), Flags{});
  Mouse({900, 900}, -1);
  Mouse({900, 900}, 1);
  Mouse({700, 900});
  EXPECT_TRUE(InputManagerExample::SwipeLeft);
}

TEST_F(Swipes, AFingerSwipesThroughThePointerTheEngineReportsForTheFirstTouch) {
  Touch(engine::TouchPhase::Began, {100, 100});
  EXPECT_TRUE(InputManagerExample::Tap);
  EXPECT_TRUE(manager.IsDragging());
  EXPECT_EQ(manager.StartTouch(), Vec2(100, 100));
  Touch(engine::TouchPhase::Moved, {400, 100});
  EXPECT_TRUE(InputManagerExample::SwipeRight) << "the first touch holds the primary button";
  Touch(engine::TouchPhase::Ended, {400, 100});
  EXPECT_FALSE(manager.IsDragging());
  // The end of the touch also clears the stored start point.
  EXPECT_EQ(manager.StartTouch(), Vec2(0, 0));
}

TEST_F(Swipes, OnlyTheFirstLiveManagerRegisters) {
  auto& second = engine().CreateObject("Second").AddComponent<InputManagerExample>();
  EXPECT_EQ(InputManagerExample::Instance.Get(), &manager);
  // Destroying the registered manager empties Instance; the second one, alive all along, does not
  // step in. The fixture's reference must not be used after this.
  engine().DestroyImmediate(manager.Object());
  EXPECT_FALSE(InputManagerExample::Instance);
  auto& third = engine().CreateObject("Third").AddComponent<InputManagerExample>();
  EXPECT_EQ(InputManagerExample::Instance.Get(), &third);
  EXPECT_TRUE(second.IsAlive());
}

/// A runner on lanes of 3 units changed in 0.2 s, with its own limits.
struct Lane : engine::Component {
  // Read anew on each update, so a test may set them after adding the component.
  int left = 2, right = 2;
  void OnUpdate() override {
    hopfill::VaskUtility::SwipeToMoveInput(Transform(), 3, 0.2f, left, right);
  }
};

class Lanes : public Swipes {
 protected:
  // Created without a mover. Tests that bring their own runner leave it so, or two movers would
  // answer the same swipe.
  engine::SceneObject& player = engine().CreateObject("Player");
  /// A swipe, then frames enough for its move to end (0.2 s at 60 frames a second).
  void SwipeAndWait(float dx) {
    SwipeX(dx);
    // The move needs about 12 frames. Stepping too few would leave it running, and the next swipe
    // would be lost.
    world_.Step(15);
  }
  void Mover() { player.AddComponent<Lane>(); }
};

// Swipes past a limit are dropped, not remembered: with limits of 2, LLLLR goes -1, -2, -2, -2,
// then -1. With -1 and -1, RRLLL goes 1, 1, 0, -1, -1.
TEST_F(Lanes, TheLaneIndexStaysWithinTheAbsoluteLimits) {
  struct Case {
    const char* name;
    int left, right;
    const char* swipes;  // R and L
    int lane;
  };
  const Case cases[] = {
      {"two right, a third ignored", 2, 2, "RRR", 2},
      {"then one left", 2, 2, "RRRL", 1},
      {"down to the left end and back", 2, 2, "LLLLR", -1},
      {"a zero limit disables that side", 0, 2, "LLR", 1},
      {"negative limits act as their size", -1, -1, "RRLLL", -1},
      {"both zero", 0, 0, "RL", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh manager per case: its lane index is never reset.
    engine().DestroyImmediate(InputManagerExample::Instance->Object());
    // Made only after the old manager is gone, since one created beside a live manager does not
    // register. The first case destroys the fixture's own, so manager is not used in this test.
    auto& fresh = engine().CreateObject(c.name).AddComponent<InputManagerExample>();
    auto& runner = engine().CreateObject(std::string(c.name) + " runner");
    auto& l = runner.AddComponent<Lane>();
    l.left = c.left;
    l.right = c.right;
    for (const char* s = c.swipes; *s; ++s) SwipeAndWait(*s == 'R' ? 300.0f : -300.0f);
    // SwipeCount is the signed lane index, not a number of swipes: RRRL ends at 1.
    EXPECT_EQ(fresh.SwipeCount(), c.lane);
    // Each move ends up to a frame short of its 3 units, so the runner is near, not on, its lane.
    EXPECT_NEAR(runner.Transform().Position().x, 3.0f * static_cast<float>(c.lane),
                0.26f * static_cast<float>(std::abs(c.lane)) + 1e-4f);
    // Left alive, this runner would answer the next case's swipes with its own limits.
    engine().DestroyImmediate(runner);
  }
}

TEST_F(Lanes, AMoveLogsEachStepAndStopsUpToOneFrameShort) {
  Mover();
  SwipeX(300);
  EXPECT_TRUE(manager.isMoving) << "the first step runs as the move starts";
  world_.Step(20);
  EXPECT_FALSE(manager.isMoving);
  const float x = player.Transform().Position().x;
  EXPECT_LT(x, 3.0f);
  // One frame covers 3 * (1/60) / 0.2 = 0.25 units, so the move may end no lower than 2.75, less a
  // little for rounding.
  EXPECT_GE(x, 3.0f - 3.0f * (1.0f / 60.0f) / 0.2f - 1e-4f);
  std::vector<std::string> steps;
  for (const auto& l : world_.LogLines()) {
    // Searching backwards from position 0 can match only there, which makes this a prefix test.
    if (l.text.rfind("target X : ", 0) == 0) steps.push_back(l.text);
  }
  // 0.2 s is exactly twelve 1/60 s frames, so the end falls on a frame boundary and 12 or 13 steps
  // are both accepted. The assert also guards the index 6 below.
  ASSERT_GE(steps.size(), 12u);
  EXPECT_LE(steps.size(), 13u);
  EXPECT_EQ(steps.front(), "target X : 0");
  // The number starts after the 11 characters of the prefix; six steps of 0.25 make 1.5.
  EXPECT_NEAR(std::stof(steps[6].substr(11)), 1.5f, 1e-4f) << "halfway after six 1/60 s frames";
  // The shortfall is not made up: the second move starts where the first stopped and falls
  // short by as much again.
  SwipeX(300);
  world_.Step(20);
  EXPECT_NEAR(player.Transform().Position().x, 2 * x, 1e-4f);
}

TEST_F(Lanes, ASwipeWhileAMoveRunsIsLostNotQueued) {
  Mover();
  Mouse({500, 500}, 1);
  Mouse({800, 500});  // the move starts
  Mouse({800, 500}, -1);
  Mouse({500, 500}, 1);
  Mouse({800, 500});  // a second swipe two frames later, while the first move runs
  ASSERT_TRUE(manager.isMoving);
  // The manager still detects the swipe; it is the lane change that is refused.
  EXPECT_TRUE(InputManagerExample::SwipeRight);
  Mouse({800, 500}, -1);
  // Long enough for a queued second move to have run and shown itself.
  world_.Step(60);
  // The limit is 2, so an index of 1 means the swipe was lost to the running move and not to the
  // limit.
  EXPECT_EQ(manager.SwipeCount(), 1);
  EXPECT_LT(player.Transform().Position().x, 3.0f);
}

TEST_F(Lanes, AMoveEndsWithItsMoverOrItsManagerAndTheNextOneIsNotBlocked) {
  Mover();
  SwipeX(300);
  ASSERT_TRUE(manager.isMoving);
  // The manager outlives the mover here and has to drop isMoving itself, or no later move could
  // start.
  engine().DestroyImmediate(player);  // the mover goes mid-move
  world_.Step(2);
  EXPECT_FALSE(manager.isMoving);

  auto& runner = engine().CreateObject("Runner");
  runner.AddComponent<Lane>();
  SwipeX(-300);
  ASSERT_TRUE(manager.isMoving);
  manager.Object().SetActive(false);  // the manager is switched off mid-move
  manager.Object().SetActive(true);
  EXPECT_FALSE(manager.isMoving);
  SwipeAndWait(-300);
  // The index changes when a move starts, so both interrupted moves count: 1, then 0, then -1. It
  // belongs to the manager and carries over from the destroyed player to the new runner.
  EXPECT_EQ(manager.SwipeCount(), -1) << "one right, then two lefts";
  EXPECT_LT(runner.Transform().Position().x, -2.5f);
}

TEST_F(Lanes, TheSwipeExampleRunsForwardWhileItChangesLane) {
  auto& runner = engine().CreateObject("Runner");
  runner.AddComponent<hopfill::PlayerMovementSwipeExample>();
  SwipeX(-300);
  world_.Step(57);  // one second in all
  const engine::Vec3 p = runner.Transform().Position();
  // The three frames of the swipe and these 57 make 60, so z shows a forward speed of 2 units a
  // second, undisturbed by the sideways move.
  EXPECT_NEAR(p.z, 2.0f, 1e-3f);
  EXPECT_NEAR(p.x, -3.0f, 0.26f);
  EXPECT_GT(p.x, -3.0f);
}

class Hold : public input_testing::InputTest {
 protected:
  Hold() { engine().CreateObject("Input").AddComponent<InputManagerExample>(); }
  engine::SceneObject& Dragged(float x) {
    auto& o = engine().CreateObject("Dragged");
    // y and z are given values of their own so that a mover that overwrote them would be noticed.
    o.Transform().SetPosition({x, 1, 2});
    o.AddComponent<hopfill::PlayerMovementHoldExample>();
    return o;
  }
};

TEST_F(Hold, ATouchMovesByItsShareOfTheScreenWidth) {
  auto& o = Dragged(0);
  Touch(engine::TouchPhase::Began, {100, 900});
  EXPECT_FLOAT_EQ(o.Transform().Position().x, 0);
  // 216 of 1080 pixels: axis 1, times 30 per second over one 1/60 s frame.
  Touch(engine::TouchPhase::Moved, {316, 900});
  EXPECT_NEAR(o.Transform().Position().x, 0.5f, 1e-5f);
  // A finger held away from its start adds nothing: movement comes from the change since the last
  // frame.
  Touch(engine::TouchPhase::Stationary, {316, 900});
  EXPECT_NEAR(o.Transform().Position().x, 0.5f, 1e-5f);
  Touch(engine::TouchPhase::Moved, {100, 900});
  EXPECT_NEAR(o.Transform().Position().x, 0.0f, 1e-5f);
  o.Transform().SetPosition({2.5f, 1, 2});
  Touch(engine::TouchPhase::Moved, {1080, 900});  // 980 pixels: 2.27 units, past the range's end
  EXPECT_FLOAT_EQ(o.Transform().Position().x, 3.0f);
  EXPECT_EQ(o.Transform().Position().y, 1.0f);
  EXPECT_EQ(o.Transform().Position().z, 2.0f);
}

// The position stays at (0, 0), so only the axis can move the object: 0.6 * 30 / 60 = 0.3, then
// -0.2 gives -0.1.
TEST_F(Hold, TheMouseUsesItsAxisOnlyWhileHeld) {
  auto& o = Dragged(0);
  Mouse({0, 0}, 0, 0.6f);
  EXPECT_FLOAT_EQ(o.Transform().Position().x, 0) << "button up";
  Mouse({0, 0}, 1, 0.6f);
  EXPECT_NEAR(o.Transform().Position().x, 0.3f, 1e-5f);
  Mouse({0, 0}, 0, -0.2f);
  EXPECT_NEAR(o.Transform().Position().x, 0.2f, 1e-5f);
}

TEST_F(Hold, AnObjectOutsideTheRangeIsPulledToItsNearerEnd) {
  auto& o = Dragged(-7);
  // No input at all: the clamp runs on frames without a drag too.
  world_.Step();
  EXPECT_FLOAT_EQ(o.Transform().Position().x, -3.0f);
}

TEST(VaskUtilityInput, WithNoInputManagerTheEntryPointsSayWhatIsMissingAndMoveNothing) {
  testing_world::TestWorld world;
  // The static may still hold a value from another test.
  InputManagerExample::Instance = nullptr;
  auto& o = world.Engine().CreateObject("Runner");
  // Outside the -3 to 3 range passed below, so an unchanged 9 shows that not even the clamp is
  // applied.
  o.Transform().SetPosition({9, 0, 0});
  EXPECT_EQ(hopfill::VaskUtility::HoldToMoveHorizontalInput(o.Transform(), -3, 3, 30),
            engine::Vec3(9, 0, 0));
  hopfill::VaskUtility::SwipeToMoveInput(o.Transform(), 3, 0.2f, 2, 2);
  EXPECT_EQ(world.CountLog(
                "VaskUtility.HoldToMoveHorizontalInput needs an InputManagerExample in the scene"),
            1);
  EXPECT_EQ(
      world.CountLog("VaskUtility.SwipeToMoveInput needs an InputManagerExample in the scene"), 1);
}

}  // namespace
