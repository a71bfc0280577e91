/*
 * Drives small object trees through frames and checks which component hooks run and in what order,
 * and when references to destroyed things read as absent. Tracers append their tag and the hook's
 * name to one list, which the fixture owns and publishes through a global during a test. Create
 * and enable run as a component is added to an active object, unless a construction scope is open;
 * start, update and late update wait for a step. Tests therefore clear the list after setup when
 * only later hooks matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "tests/common/test_world.hpp"

namespace {

using engine::Component;
using engine::Ref;
using engine::SceneObject;

std::vector<std::string>* gTrace = nullptr;

class Tracer : public Component {
 public:
  explicit Tracer(std::string tag = "") : tag_(std::move(tag)) {}
  void OnCreate() override { Add("create"); }
  void OnEnable() override { Add("enable"); }
  void OnStart() override { Add("start"); }
  void OnUpdate() override { Add("update"); }
  void OnLateUpdate() override { Add("late"); }
  void OnDisable() override { Add("disable"); }
  void OnDestroy() override { Add("destroy"); }

 private:
  void Add(const std::string& what) {
    if (gTrace) gTrace->push_back(tag_ + what);
  }
  std::string tag_;
};

class Early : public Tracer {
 public:
  // Lower runs first: this puts the type ahead of Tracer, which declares no order.
  static constexpr int kExecutionOrder = -100;
  Early() : Tracer("early:") {}
};

// The world is the last member and so the first destroyed. By then TearDown has unset the global,
// and hooks run by that teardown are not recorded.
class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { gTrace = &trace; }
  void TearDown() override { gTrace = nullptr; }
  std::vector<std::string> trace;
  testing_world::TestWorld world;
};

// Start belongs to the first frame: the second step adds update and late, nothing else.
TEST_F(LifecycleTest, HooksRunInOrderAcrossFrames) {
  SceneObject& o = world.Engine().CreateObject("a");
  o.AddComponent<Tracer>();
  EXPECT_EQ(trace, (std::vector<std::string>{"create", "enable"}));
  world.Step();
  world.Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"create", "enable", "start", "update", "late",
                                             "update", "late"}));
  trace.clear();
  world.Engine().Destroy(o);  // outside a frame: at once
  EXPECT_EQ(trace, (std::vector<std::string>{"disable", "destroy"}));
}

TEST_F(LifecycleTest, ExecutionOrderPutsEarlyTypesFirstInEveryList) {
  SceneObject& o = world.Engine().CreateObject("a");
  o.AddComponent<Tracer>("late-type:");
  // Added after the plain tracer, so that the execution order, and not the order of adding, must
  // put it first.
  o.AddComponent<Early>();
  trace.clear();
  world.Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"early:start", "late-type:start", "early:update",
                                             "late-type:update", "early:late", "late-type:late"}));
}

TEST_F(LifecycleTest, ConstructionScopeDelaysCreateUntilFieldsAreSet) {
  std::vector<std::string> seen;
  struct Reader : Component {
    std::vector<std::string>* out = nullptr;
    int value = 0;
    void OnCreate() override { out->push_back("create saw " + std::to_string(value)); }
  };
  {
    // Without the scope, OnCreate would run inside AddComponent and dereference `out` while it is
    // still null. With it the hook waits for the closing brace and sees 7.
    engine::Engine::ConstructionScope scope(world.Engine());
    auto& r = world.Engine().CreateObject("r").AddComponent<Reader>();
    r.out = &seen;
    r.value = 7;
    EXPECT_TRUE(seen.empty());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"create saw 7"}));
}

// The tracer sits on the child while the parent is switched. The frame run in between adds
// nothing, and reactivation brings no second start, since the component started in the first step.
TEST_F(LifecycleTest, DeactivationRunsDisableDownTheHierarchyAndReactivationEnables) {
  SceneObject& parent = world.Engine().CreateObject("p");
  SceneObject& child = world.Engine().CreateObject("c", &parent.Transform());
  child.AddComponent<Tracer>("child:");
  world.Step();
  trace.clear();
  parent.SetActive(false);
  EXPECT_FALSE(child.ActiveInHierarchy());
  world.Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"child:disable"}));
  parent.SetActive(true);
  world.Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"child:disable", "child:enable", "child:update",
                                             "child:late"}));
}

TEST_F(LifecycleTest, InactiveObjectCreatesItsComponentsOnFirstActivation) {
  SceneObject& o = world.Engine().CreateObject("o");
  o.SetActive(false);
  o.AddComponent<Tracer>();
  world.Step();
  EXPECT_TRUE(trace.empty());
  o.SetActive(true);
  world.Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"create", "enable", "start", "update", "late"}));
}

TEST_F(LifecycleTest, DestroyDuringFrameTakesEffectAtItsEnd) {
  struct Killer : Component {
    SceneObject* victim = nullptr;
    bool victimSeenAlive = false;
    void OnUpdate() override {
      if (!victim) return;
      Engine().Destroy(*victim);
      victimSeenAlive = victim->IsAlive();
      // Cleared so that a later frame would not destroy the same object again through a dangling
      // pointer.
      victim = nullptr;
    }
    engine::Engine& Engine() { return Object().OwnerEngine(); }
  };
  SceneObject& victim = world.Engine().CreateObject("victim");
  // After the step the plain reference to the victim dangles, so the outcome is read through this
  // one and a lookup by path.
  Ref<SceneObject> ref(victim);
  auto& k = world.Engine().CreateObject("k").AddComponent<Killer>();
  k.victim = &victim;
  world.Step();
  EXPECT_TRUE(k.victimSeenAlive);
  EXPECT_FALSE(ref);
  EXPECT_EQ(world.Engine().ActiveScene().FindByPath("victim"), nullptr);
}

TEST_F(LifecycleTest, ReferencesToDestroyedObjectsAndComponentsReadAsAbsent) {
  SceneObject& o = world.Engine().CreateObject("o");
  auto& t = o.AddComponent<Tracer>();
  Ref<SceneObject> objRef(o);
  Ref<Tracer> compRef(t);
  Ref<engine::Transform> transformRef(o.Transform());
  // Converted from a reference to the derived type; it must go absent along with it.
  Ref<Component> baseRef = compRef;
  EXPECT_TRUE(objRef && compRef && transformRef && baseRef);
  world.Engine().Destroy(o);
  EXPECT_FALSE(objRef);
  EXPECT_FALSE(compRef);
  EXPECT_FALSE(transformRef);
  EXPECT_FALSE(baseRef);
  EXPECT_EQ(compRef.Get(), nullptr);
  EXPECT_TRUE(objRef == nullptr);
}

// An object keeps its first component inline and the rest in an array that grows: destroying some
// of them at any position keeps the others in the order they were added.
TEST_F(LifecycleTest, DestroyingSomeComponentsKeepsTheOthersInOrder) {
  // One component uses just the inline place, the larger counts the array as well. The even
  // positions are destroyed: with 5, numbers 0, 2 and 4 go, which is (5 + 1) / 2 = 3, while 1 and
  // 3 stay in that order.
  for (int count : {1, 2, 5, 9}) {
    SCOPED_TRACE(count);
    SceneObject& o = world.Engine().CreateObject("o");
    std::vector<Tracer*> made;
    for (int i = 0; i < count; ++i) made.push_back(&o.AddComponent<Tracer>(std::to_string(i) + ":"));
    trace.clear();
    for (int i = 0; i < count; i += 2) world.Engine().Destroy(*made[static_cast<std::size_t>(i)]);
    world.Step();
    std::vector<Component*> expected;
    for (int i = 1; i < count; i += 2) expected.push_back(made[static_cast<std::size_t>(i)]);
    const auto left = o.Components();
    EXPECT_EQ(std::vector<Component*>(left.begin(), left.end()), expected);
    int destroyed = 0;
    for (const std::string& line : trace) destroyed += line.ends_with("destroy") ? 1 : 0;
    EXPECT_EQ(destroyed, (count + 1) / 2);
    world.Engine().Destroy(o);
    world.Step();
  }
}

// The life slots of destroyed objects are handed to new ones: an old reference must stay absent
// even when its slot (and perhaps its address) now serves a live object.
TEST_F(LifecycleTest, ReferencesStayAbsentWhenTheirSlotsServeNewObjects) {
  // Gathers the references of all three rounds, 150 in total, for a last check once their slots
  // have had several chances of reuse.
  std::vector<Ref<SceneObject>> old;
  for (int round = 0; round < 3; ++round) {
    std::vector<SceneObject*> made;
    for (int i = 0; i < 50; ++i) {
      made.push_back(&world.Engine().CreateObject("o"));
      old.emplace_back(*made.back());
    }
    std::vector<Ref<SceneObject>> fresh(made.begin(), made.end());
    for (SceneObject* o : made) world.Engine().Destroy(*o);
    world.Step();
    for (int i = 0; i < 50; ++i) {
      SceneObject& next = world.Engine().CreateObject("next");
      EXPECT_TRUE(Ref<SceneObject>(next)) << "a new object's reference is alive";
    }
    // Checked after the new objects are made, when a reused slot could make an old reference look
    // alive.
    for (const auto& r : fresh) EXPECT_FALSE(r);
  }
  for (const auto& r : old) EXPECT_FALSE(r) << "no reference of a destroyed object revives";
}

// Early derives from Tracer, so a request for Tracer finds it. The search in children counts the
// object itself: two at first, one once the child is inactive. Passing true takes in inactive
// objects, and the child's component comes last.
TEST_F(LifecycleTest, GetComponentFindsExactThenDerivedTypes) {
  SceneObject& o = world.Engine().CreateObject("o");
  auto& early = o.AddComponent<Early>();
  EXPECT_EQ(o.GetComponent<Early>(), &early);
  EXPECT_EQ(o.GetComponent<Tracer>(), &early);
  SceneObject& child = world.Engine().CreateObject("c", &o.Transform());
  auto& t = child.AddComponent<Tracer>();
  EXPECT_EQ(o.GetComponentsInChildren<Tracer>().size(), 2u);
  child.SetActive(false);
  EXPECT_EQ(o.GetComponentsInChildren<Tracer>().size(), 1u);
  EXPECT_EQ(o.GetComponentsInChildren<Tracer>(true).back(), &t);
}

// Adding has already run create and enable, hence the disable line. Start then waits for the first
// frame in which the component is enabled.
TEST_F(LifecycleTest, DisabledComponentSkipsUpdateAndStartsWhenEnabled) {
  SceneObject& o = world.Engine().CreateObject("o");
  auto& t = o.AddComponent<Tracer>();
  t.SetEnabled(false);
  world.Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"create", "enable", "disable"}));
  t.SetEnabled(true);
  world.Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"create", "enable", "disable", "enable", "start",
                                             "update", "late"}));
}

TEST_F(LifecycleTest, QuitReachesEveryComponentOnce) {
  struct Quitter : Component {
    int* count = nullptr;
    void OnQuit() override { ++*count; }
  };
  int count = 0;
  world.Engine().CreateObject("a").AddComponent<Quitter>().count = &count;
  world.Engine().CreateObject("b").AddComponent<Quitter>().count = &count;
  world.Engine().NotifyQuit();
  // The second quit must reach nobody: the total stays at 2, not 4.
  world.Engine().NotifyQuit();
  EXPECT_EQ(count, 2);
}

// References are watched through a flag made on first use; one taken while its object is being
// torn down must still read as absent afterwards.
struct RefersToItselfOnDestroy : engine::Component {
  // Static because the component is gone by the time the test looks at it.
  static inline Ref<SceneObject> taken;
  void OnDestroy() override { taken = Ref<SceneObject>(Object()); }
};

TEST_F(LifecycleTest, AReferenceFirstTakenWhileItsObjectIsDestroyedReadsAsAbsent) {
  SceneObject& o = world.Engine().CreateObject("o");
  o.AddComponent<RefersToItselfOnDestroy>();
  SceneObject& untouched = world.Engine().CreateObject("never referenced");
  world.Step();
  world.Engine().Destroy(o);
  world.Step();
  EXPECT_FALSE(RefersToItselfOnDestroy::taken);
  EXPECT_TRUE(Ref<SceneObject>(untouched)) << "an object first referenced late is alive";
  // Reset, since a static would otherwise carry this world's reference beyond the test.
  RefersToItselfOnDestroy::taken = {};
}

}  // namespace
