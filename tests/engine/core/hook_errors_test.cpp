// What a hook throws stays inside the hook: the engine logs it once (with the object's path, the
// component's type and the hook), counts repeats, and the frame goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/routine/routine.hpp"
#include "engine/tween/tween.hpp"
#include "tests/common/test_world.hpp"

namespace {

using engine::Component;
using engine::LogLevel;
using engine::SceneObject;

// Set by the fixture for the length of one test; null otherwise, and then Trace drops what it is
// given.
std::vector<std::string>* gHookTrace = nullptr;

void Trace(const std::string& what) {
  if (gHookTrace) gHookTrace->push_back(what);
}

/// Throws from the one hook it is told to; traces every hook it runs.
class Thrower : public Component {
 public:
  explicit Thrower(std::string hook) : hook_(std::move(hook)) {}
  void OnCreate() override { Run("OnCreate"); }
  void OnEnable() override { Run("OnEnable"); }
  void OnStart() override { Run("OnStart"); }
  void OnFixedUpdate() override { Run("OnFixedUpdate"); }
  void OnUpdate() override { Run("OnUpdate"); }
  void OnLateUpdate() override { Run("OnLateUpdate"); }
  void OnDisable() override { Run("OnDisable"); }
  void OnDestroy() override { Run("OnDestroy"); }
  void OnAuthoringChange() override { Run("OnAuthoringChange"); }
  void OnQuit() override { Run("OnQuit"); }

 private:
  // Traces before it throws, so even the failing run of a hook leaves its line. The comparison is
  // by content, since hook_ is a std::string.
  void Run(const char* hook) {
    Trace(std::string("thrower ") + hook);
    if (hook_ == hook) throw std::runtime_error("no room left on the device");
  }
  std::string hook_;
};

class HookTracer : public Component {
 public:
  explicit HookTracer(std::string tag) : tag_(std::move(tag)) {}
  void OnUpdate() override { Trace(tag_ + " update"); }
  void OnLateUpdate() override { Trace(tag_ + " late"); }
  void OnDestroy() override { Trace(tag_ + " destroy"); }

 private:
  std::string tag_;
};

/// Destroys `victim` and asks for a scene load, then throws: both must still happen.
class Saboteur : public Component {
 public:
  // Must be set before the first frame: OnUpdate dereferences it without a check.
  SceneObject* victim = nullptr;
  void OnUpdate() override {
    Trace("saboteur update");
    Object().OwnerEngine().Destroy(*victim);
    Object().OwnerEngine().LoadScene(0);
    throw std::runtime_error("disk full");
  }
};

// The trace is declared before the world and so outlives it. TearDown unsets the global earlier
// still, so hooks run while the world is torn down record nothing.
class HookErrors : public ::testing::Test {
 protected:
  void SetUp() override { gHookTrace = &trace; }
  void TearDown() override { gHookTrace = nullptr; }
  // Keeps the order of logging, so a test that compares the whole list also fails on an extra or
  // repeated error.
  [[nodiscard]] std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (const auto& l : world.LogLines()) {
      if (l.level == LogLevel::Error) out.push_back(l.text);
    }
    return out;
  }
  std::vector<std::string> trace;
  testing_world::TestWorld world;
};

// The objects update in the order they are created here, so "First" shows the hooks before the
// failing one, "Victim" and "After" those behind it. The victim still gets its update and late
// update, because a destroy asked for in mid-frame waits for the frame's end.
TEST_F(HookErrors, AHookThatThrowsMidFrameLeavesTheRestOfTheFrameToRun) {
  engine::Engine& e = world.Engine();
  bool loaded = false;
  e.SetSceneList({{"Next", [&](engine::Engine&, engine::Scene&) { loaded = true; }}});
  SceneObject& first = e.CreateObject("First");
  first.AddComponent<HookTracer>("first");
  // Carries no component: it is there so that the logged name has to be a path, "Board/Tiles", and
  // not the bare object name.
  SceneObject& board = e.CreateObject("Board");
  SceneObject& tiles = e.CreateObject("Tiles", &board.Transform());
  SceneObject& victim = e.CreateObject("Victim");
  tiles.AddComponent<Saboteur>().victim = &victim;
  victim.AddComponent<HookTracer>("victim");
  SceneObject& after = e.CreateObject("After");
  after.AddComponent<HookTracer>("after");
  bool tweened = false, endOfFrame = false;
  e.AddFrameCallback(engine::FramePhase::Tweens, [&] { tweened = true; });
  e.AddFrameCallback(engine::FramePhase::EndOfFrame, [&] { endOfFrame = true; });
  struct Waiter : Component {};
  auto& host = e.CreateObject("Host").AddComponent<Waiter>();
  bool resumed = false;
  // The flag is a parameter because the closure is a temporary, gone after this statement. The
  // coroutine keeps its parameters in its own frame, while a capture would be read through the
  // dead closure after the wait.
  host.StartRoutine([](bool& flag) -> engine::Routine {
    co_await engine::NextFrame{};
    flag = true;
  }(resumed));

  world.Step();

  // The victim, destroyed by the failing hook before it threw, goes at the end of the frame;
  // the scene load then ends the others.
  EXPECT_EQ(trace, (std::vector<std::string>{"first update", "saboteur update", "victim update",
                                             "after update", "first late", "victim late",
                                             "after late", "victim destroy", "first destroy",
                                             "after destroy"}));
  EXPECT_TRUE(resumed);
  EXPECT_TRUE(tweened);
  EXPECT_TRUE(endOfFrame);
  EXPECT_TRUE(loaded) << "the scene load asked for before the throw was skipped";
  EXPECT_FALSE(e.InFrame());
  EXPECT_EQ(Errors(),
            std::vector<std::string>{"OnUpdate of Saboteur on \"Board/Tiles\" failed: disk full"});
  EXPECT_EQ(e.HookFailures(), 1u);
}

// Of 25 failures of one hook the first is logged in full, the tenth as a count, and the rest are
// only counted until quitting reports the total. Two such hooks make 2 x 25 = 50 failures.
TEST_F(HookErrors, RepeatsOfOneFailureAreCountedNotRepeated) {
  engine::Engine& e = world.Engine();
  e.CreateObject("Loop").AddComponent<Thrower>("OnUpdate");
  e.CreateObject("Other").AddComponent<Thrower>("OnLateUpdate");
  world.Step(25);
  const std::string update = "OnUpdate of Thrower on \"Loop\"";
  const std::string late = "OnLateUpdate of Thrower on \"Other\"";
  EXPECT_EQ(Errors(), (std::vector<std::string>{update + " failed: no room left on the device",
                                                late + " failed: no room left on the device",
                                                update + " has failed 10 times",
                                                late + " has failed 10 times"}));
  EXPECT_EQ(e.HookFailures(), 50u);
  engine::Log::Clear();
  e.NotifyQuit();
  EXPECT_EQ(Errors(), (std::vector<std::string>{update + " has failed 25 times",
                                                late + " has failed 25 times"}));
}

TEST_F(HookErrors, EveryHookTheEngineCallsIsCaughtAndNamed) {
  const char* const hooks[] = {"OnCreate",     "OnEnable",  "OnStart",
                               "OnFixedUpdate", "OnLateUpdate", "OnDisable",
                               "OnDestroy",     "OnAuthoringChange", "OnQuit"};
  for (const std::string hook : hooks) {
    SCOPED_TRACE(hook);
    // A world of its own for each hook, so no earlier thrower is in it. Errors() reads the
    // fixture's world, hence the separate loop over this one's lines.
    testing_world::TestWorld w;
    engine::Engine& e = w.Engine();
    SceneObject& o = e.CreateObject("Thing");
    auto& thrower = o.AddComponent<Thrower>(hook);
    e.CreateObject("Witness").AddComponent<HookTracer>("witness");
    trace.clear();
    // OnCreate and OnEnable were already called when the component was added. The two frames bring
    // the start, fixed and late hooks, and the calls below the remaining four.
    w.Step(2);
    e.NotifyAuthoringChange(thrower);
    o.SetActive(false);
    e.NotifyQuit();
    e.Destroy(o);
    std::vector<std::string> errors;
    for (const auto& l : w.LogLines()) {
      if (l.level == LogLevel::Error) errors.push_back(l.text);
    }
    // One line for the failure; a per-frame hook that failed again adds its count at quit.
    ASSERT_FALSE(errors.empty());
    const std::string where = hook + " of Thrower on \"Thing\"";
    EXPECT_EQ(errors[0], where + " failed: no room left on the device");
    for (std::size_t i = 1; i < errors.size(); ++i) {
      // A backward search from position 0 can match only at the very start, so this tests the
      // prefix and leaves the number open.
      EXPECT_EQ(errors[i].rfind(where + " has failed ", 0), 0u) << errors[i];
    }
    // The witness ran both frames, whatever the thrower did.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "witness update"), 2);
    EXPECT_GE(e.HookFailures(), 1u);
    EXPECT_FALSE(e.InFrame());
  }
}

// The throw ends the routine, so it fails once, while the callback stays registered and fails in
// each of three frames: 1 + 3 = 4 failures. They give two log lines, as three repeats are too few
// for a count.
TEST_F(HookErrors, AFailedRoutineAndAFailedFrameCallbackAreCountedAsWell) {
  engine::Engine& e = world.Engine();
  struct Host : Component {};
  auto& host = e.CreateObject("Mover").AddComponent<Host>();
  host.StartRoutine([]() -> engine::Routine {
    co_await engine::NextFrame{};
    throw std::runtime_error("lost its target");
  }());
  int later = 0;
  // Registered ahead of the counting callback, so `later` reaches 3 only if the engine goes on to
  // the next one after a throw.
  e.AddFrameCallback(engine::FramePhase::Tweens, [] { throw std::logic_error("bad tween"); });
  e.AddFrameCallback(engine::FramePhase::Tweens, [&] { ++later; });
  world.Step(3);
  EXPECT_EQ(later, 3) << "a failing callback stopped the ones after it";
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Routine of Host on \"Mover\" failed: lost its target",
                                                "A frame callback (tweens) failed: bad tween"}));
  EXPECT_EQ(e.HookFailures(), 4u);
}

// A throw out of a completion callback must not end the walk over the tweens: b's first tween
// still completes, and so does the one started later, which makes two. The single error line also
// shows that the failed callback is not run again in later frames.
TEST_F(HookErrors, ATweenCallbackThatThrowsLeavesTheOtherTweensAndLaterFramesRunning) {
  engine::Engine& e = world.Engine();
  engine::Transform& a = e.CreateObject("A").Transform();
  engine::Transform& b = e.CreateObject("B").Transform();
  int done = 0;
  engine::Tween::Scale(a, 2.0f, 0.05f).OnComplete([] { throw std::runtime_error("gone"); });
  engine::Tween::Scale(b, 2.0f, 0.05f).OnComplete([&] { ++done; });
  world.Step(10);
  engine::Tween::Scale(b, 3.0f, 0.05f).OnComplete([&] { ++done; });
  world.Step(10);  // the tweens update again: their walk was not left half done
  EXPECT_EQ(done, 2);
  EXPECT_FLOAT_EQ(b.LocalScale().x, 3.0f);
  EXPECT_EQ(Errors(),
            std::vector<std::string>{"The completion callback of a tween failed: gone"});
}

}  // namespace
