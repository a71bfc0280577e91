/*
 * Exercises routines hosted by a component: when they begin, which frame resumes each kind of
 * wait, how they are stopped and how they nest. A test hands a Routine to StartRoutine, moves time
 * on with world.Step(), then compares what the bodies wrote through pointers to its locals, so
 * those locals must outlive the last resume. Waits are measured in whole frames at 60 per second,
 * which makes 0.05 s three steps. Destructor counts show when a coroutine's frame is freed,
 * separately from whether its body reached the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/routine/routine.hpp"
#include "tests/common/test_world.hpp"

namespace {

using engine::Component;
using engine::Routine;

struct Host : Component {};

/// Counts how many times it was destroyed, to prove that stopping a routine runs its locals'
/// destructors.
struct DestructorCounter {
  int* count;
  explicit DestructorCounter(int* c) : count(c) {}
  // A copy would add a second increment for the same guard and spoil the counts.
  DestructorCounter(const DestructorCounter&) = delete;
  ~DestructorCounter() { ++*count; }
};

class RoutineTest : public ::testing::Test {
 protected:
  testing_world::TestWorld world;  // 60 frames per second
  // Built from world, so it has to be declared after it: members are initialised in declaration
  // order.
  Host& host = world.Engine().CreateObject("host").AddComponent<Host>();
};

// Logs the frame number before and after one wait, so the difference of the two entries is the
// wait's length in frames. Calling it only creates the routine; nothing is logged until
// StartRoutine runs it.
Routine RecordFrames(std::vector<std::int64_t>* out, float seconds) {
  out->push_back(engine::Time::FrameCount());
  co_await engine::WaitForSeconds{seconds};
  out->push_back(engine::Time::FrameCount());
}

TEST_F(RoutineTest, StartRunsAtOnceUpToTheFirstWait) {
  std::vector<std::int64_t> frames;
  world.Step();  // frame 1
  host.StartRoutine(RecordFrames(&frames, 0.5f));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], 1);
}

TEST_F(RoutineTest, ScaledWaitResumesInTheFirstFrameAfterItsTimeNeverEarlier) {
  struct Case {
    float seconds;
    std::int64_t framesAfter;
  };
  // At 60 frames per second: 0.02 s has passed after the second frame.
  const Case cases[] = {{0.0f, 1}, {0.01f, 1}, {0.02f, 2}, {0.05f, 3}, {0.3f, 18}, {1.0f, 60}};
  // One frame is about 0.0167 s, so 0.01 s is over after one frame, while 0.02 s needs two (0.0333
  // s). The exact multiples, such as 0.3 s = 18 frames, must not slip a frame through rounding,
  // and a zero wait still costs one frame.
  for (const Case& c : cases) {
    std::vector<std::int64_t> frames;
    struct Starter : Component {
      Routine pending;
      // Starting from OnUpdate puts the first log entry inside a running frame, so the difference
      // counts from that frame. The routine is moved out, which leaves pending empty and makes
      // this a single start.
      void OnUpdate() override {
        if (pending.Valid()) StartRoutine(std::move(pending));
      }
    };
    auto& starter = world.Engine().CreateObject("starter").AddComponent<Starter>();
    starter.pending = RecordFrames(&frames, c.seconds);
    // The bound of 70 leaves room for the longest case, 60 frames plus the starting one, and ends
    // the loop if a wait never resumes.
    for (int i = 0; i < 70 && frames.size() < 2; ++i) world.Step();
    ASSERT_EQ(frames.size(), 2u) << c.seconds;
    EXPECT_EQ(frames[1] - frames[0], c.framesAfter) << c.seconds;
    world.Engine().Destroy(starter.Object());
  }
}

TEST_F(RoutineTest, TimeScaleZeroHoldsScaledWaitsButNotRealTimeOnes) {
  int scaledDone = 0, realDone = 0;
  // State goes in as parameters because a coroutine copies those into its own frame, whereas
  // captures would stay in the lambda object.
  auto scaled = [](int* done) -> Routine {
    co_await engine::WaitForSeconds{0.1f};
    ++*done;
  };
  auto real = [](int* done) -> Routine {
    co_await engine::WaitForSecondsRealtime{0.1f};
    ++*done;
  };
  host.StartRoutine(scaled(&scaledDone));
  host.StartRoutine(real(&realDone));
  world.Engine().Time().SetScale(0);
  // Thirty frames are 0.5 s of unscaled time, well past the 0.1 s real-time wait, while scaled
  // time stands still.
  world.Step(30);
  EXPECT_EQ(scaledDone, 0);
  EXPECT_EQ(realDone, 1);
  world.Engine().Time().SetScale(1);
  // Seven frames give about 0.117 s of scaled time; the held wait needs its full 0.1 s from here,
  // since none of it passed at scale zero.
  world.Step(7);
  EXPECT_EQ(scaledDone, 1);
}

TEST_F(RoutineTest, FrameAndEndOfFrameAndConditionWaits) {
  std::vector<std::string> trace;
  struct Late : Component {
    std::vector<std::string>* trace = nullptr;
    void OnLateUpdate() override { trace->push_back("late"); }
  };
  world.Engine().CreateObject("late").AddComponent<Late>().trace = &trace;
  bool flag = false;
  auto body = [](std::vector<std::string>* t, bool* f) -> Routine {
    co_await engine::NextFrame{};
    t->push_back("next frame");
    co_await engine::WaitForEndOfFrame{};
    t->push_back("end of frame");
    co_await engine::WaitUntil{[f] { return *f; }};
    t->push_back("condition");
  };
  host.StartRoutine(body(&trace, &flag));
  world.Step();
  // One step shows the order within a frame: next-frame waits resume before OnLateUpdate,
  // end-of-frame waits after it.
  EXPECT_EQ(trace, (std::vector<std::string>{"next frame", "late", "end of frame"}));
  world.Step(3);
  // Three more "late" entries and nothing else: the condition stays false, so the routine remains
  // suspended.
  EXPECT_EQ(trace.size(), 6u);
  flag = true;
  world.Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"next frame", "late", "end of frame", "late", "late",
                                             "late", "condition", "late"}));
}

TEST_F(RoutineTest, StoppingDestroysTheFrameAndRunsLocalDestructors) {
  int destroyed = 0;
  int finished = 0;
  auto body = [](int* d, int* f) -> Routine {
    // Lives in the coroutine's frame across the wait, so it is destroyed either at the body's end
    // or when the suspended frame is destroyed.
    DestructorCounter guard(d);
    co_await engine::WaitForSeconds{10};
    ++*f;
  };
  host.StartRoutine(body(&destroyed, &finished));
  host.StartRoutine(body(&destroyed, &finished));
  EXPECT_EQ(host.RoutineCount(), 2);
  host.StopAllRoutines();
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(host.RoutineCount(), 0);
  // 700 frames are about 11.7 s, longer than the 10 s wait, so a routine that had survived the
  // stop would show up in finished.
  world.Step(700);
  EXPECT_EQ(finished, 0);
}

TEST_F(RoutineTest, DeactivatingOrDestroyingTheHostEndsItsRoutines) {
  int destroyed = 0;
  int finished = 0;
  auto body = [](int* d, int* f) -> Routine {
    DestructorCounter guard(d);
    co_await engine::WaitForSeconds{0.05f};
    ++*f;
  };
  host.StartRoutine(body(&destroyed, &finished));
  host.Object().SetActive(false);
  // The routine ends during SetActive itself, without a step, and activating the host again does
  // not bring it back.
  EXPECT_EQ(destroyed, 1);
  host.Object().SetActive(true);
  world.Step(10);
  EXPECT_EQ(finished, 0);

  host.StartRoutine(body(&destroyed, &finished));
  world.Engine().Destroy(host.Object());
  EXPECT_EQ(destroyed, 2);
  world.Step(10);
  EXPECT_EQ(finished, 0);
}

TEST_F(RoutineTest, AnInactiveHostCannotStartARoutine) {
  int ran = 0;
  auto body = [](int* r) -> Routine {
    ++*r;
    // Makes the lambda a coroutine although it has no wait. The refused start must not run even
    // this body, hence ran stays 0.
    co_return;
  };
  host.Object().SetActive(false);
  EXPECT_TRUE(host.StartRoutine(body(&ran)).Empty());
  EXPECT_EQ(ran, 0);
}

TEST_F(RoutineTest, StopRoutineByHandleLeavesTheOthers) {
  int a = 0, b = 0;
  auto body = [](int* n) -> Routine {
    co_await engine::WaitForSeconds{0.05f};
    ++*n;
  };
  auto ha = host.StartRoutine(body(&a));
  host.StartRoutine(body(&b));
  host.StopRoutine(ha);
  host.StopRoutine(ha);  // stale: nothing happens
  // Five frames are about 0.083 s, enough for the remaining 0.05 s wait to finish.
  world.Step(5);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
}

// A nested start runs the child to its first wait before the parent goes on: the order of a
// nested call.
Routine Visit(std::vector<std::string>* order, int depth, std::string name) {
  order->push_back(name);
  if (depth == 0) co_return;
  co_await engine::Start(Visit(order, depth - 1, name + "a"));
  co_await engine::Start(Visit(order, depth - 1, name + "b"));
}

TEST_F(RoutineTest, NestedStartsVisitInCallOrder) {
  std::vector<std::string> order;
  host.StartRoutine(Visit(&order, 2, "r"));
  // With no wait anywhere, the whole tree of depth 2 (1 + 2 + 4 = 7 names) is visited inside
  // StartRoutine, and no routine is left on the host.
  EXPECT_EQ(order, (std::vector<std::string>{"r", "ra", "raa", "rab", "rb", "rba", "rbb"}));
  EXPECT_EQ(host.RoutineCount(), 0);
}

// Parameters by value: a routine outlives the expression that started it.
Routine WaitThenChildren(std::vector<std::string>* order, int depth, std::string name) {
  order->push_back(name);
  if (depth == 0) co_return;
  co_await engine::WaitForSeconds{0.02f};
  co_await engine::Start(WaitThenChildren(order, depth - 1, name + "a"));
  co_await engine::Start(WaitThenChildren(order, depth - 1, name + "b"));
}

TEST_F(RoutineTest, ChildrenThatWaitLetTheParentGoOn) {
  std::vector<std::string> order;
  host.StartRoutine(WaitThenChildren(&order, 2, "r"));
  EXPECT_EQ(order, (std::vector<std::string>{"r"}));
  world.Step(2);
  // The 0.02 s wait ends in the second frame. There "ra" runs only up to its own wait, then "r"
  // goes on to start "rb"; awaiting Start does not wait for the child to finish.
  EXPECT_EQ(order, (std::vector<std::string>{"r", "ra", "rb"}));
  world.Step(2);
  EXPECT_EQ(order, (std::vector<std::string>{"r", "ra", "rb", "raa", "rab", "rba", "rbb"}));
}

TEST_F(RoutineTest, StoppingFromInsideARoutineIsSafe) {
  int destroyed = 0;
  std::vector<std::string> order;
  struct Ctx {
    Host* host;
    int* destroyed;
    std::vector<std::string>* order;
  };
  auto waiter = [](Ctx c) -> Routine {
    DestructorCounter guard(c.destroyed);
    co_await engine::WaitForSeconds{1};
    c.order->push_back("waiter finished");
  };
  auto stopper = [](Ctx c) -> Routine {
    DestructorCounter guard(c.destroyed);
    c.order->push_back("stopping");
    // The waiter is destroyed here, but the calling routine keeps running until its next co_await
    // and is destroyed there. That is why "after stop" is logged and both guards have counted by
    // the time StartRoutine returns.
    c.host->StopAllRoutines();  // includes this very routine
    c.order->push_back("after stop");
    co_await engine::NextFrame{};
    c.order->push_back("never");
  };
  const Ctx ctx{&host, &destroyed, &order};
  host.StartRoutine(waiter(ctx));
  host.StartRoutine(stopper(ctx));
  EXPECT_EQ(destroyed, 2);
  world.Step(100);
  EXPECT_EQ(order, (std::vector<std::string>{"stopping", "after stop"}));
}

// One routine per cell of a 1024 x 1024 grid, started as one nested burst within one frame: each
// visit starts its four neighbours, as a depth-first flood. The native stack must not grow with
// the depth (a million), also in the sanitizer build.
struct Grid {
  int width, height;
  std::vector<std::uint8_t> seen;
  std::int64_t visits = 0;
};

// Going to x + 1 first, then x - 1, then y + 1 makes the flood snake through the grid row by row,
// so the chain of nested starts grows as long as the number of cells.
Routine FloodVisit(Grid* g, int x, int y) {
  if (x < 0 || y < 0 || x >= g->width || y >= g->height) co_return;
  auto& cell = g->seen[static_cast<std::size_t>(x) * g->height + y];
  if (cell) co_return;
  // Marked before the neighbours start; otherwise two adjacent cells would keep starting each
  // other without end.
  cell = 1;
  ++g->visits;
  co_await engine::Start(FloodVisit(g, x + 1, y));
  co_await engine::Start(FloodVisit(g, x - 1, y));
  co_await engine::Start(FloodVisit(g, x, y + 1));
  co_await engine::Start(FloodVisit(g, x, y - 1));
}

TEST_F(RoutineTest, MillionDeepNestedBurstRunsWithinOneFrame) {
  Grid g{1024, 1024, std::vector<std::uint8_t>(1024 * 1024, 0)};
  struct Burst : Component {
    Grid* grid = nullptr;
    void OnUpdate() override {
      if (!grid) return;
      StartRoutine(FloodVisit(grid, 0, 0));
      // Cleared so that later updates do not start the flood again.
      grid = nullptr;
    }
  };
  world.Engine().CreateObject("burst").AddComponent<Burst>().grid = &g;
  world.Step();
  EXPECT_EQ(g.visits, 1024 * 1024);
  EXPECT_EQ(world.Engine().Routines().LiveCount(), 0u);
}

}  // namespace

namespace {

// Waits begun while the routine step runs (a predicate or a resumed routine starting more
// conditions) must neither disturb the waits being walked nor resume in the same step.
TEST_F(RoutineTest, WaitsBegunDuringTheRoutineStepWaitForTheNextOne) {
  int resumed = 0;
  // The routines read chain and resumed through this lambda's captures on each resume, so chain
  // has to live until the last of them has ended.
  std::function<engine::Routine(int)> chain = [&](int depth) -> engine::Routine {
    // depth is captured by value, so each predicate keeps its own level.
    co_await engine::WaitUntil{[&, depth] {
      // The predicate itself starts further waits on the same list.
      if (depth < 50) host.StartRoutine(chain(depth + 1));
      return true;
    }};
    ++resumed;
  };
  host.StartRoutine(chain(0));
  world.Step();
  // Only depth 0 resumes; the wait of depth 1, begun by its predicate in this step, is first
  // checked in the next.
  EXPECT_EQ(resumed, 1);
  world.Step(60);
  // One level resumes per step, so depths 0 to 50 give 51 in all, and 60 further steps are more
  // than the 50 still needed.
  EXPECT_EQ(resumed, 51);
}

}  // namespace
