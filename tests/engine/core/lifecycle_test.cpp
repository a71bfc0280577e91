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
  static constexpr int kExecutionOrder = -100;
  Early() : Tracer("early:") {}
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { gTrace = &trace; }
  void TearDown() override { gTrace = nullptr; }
  std::vector<std::string> trace;
  testing_world::TestWorld world;
};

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
    engine::Engine::ConstructionScope scope(world.Engine());
    auto& r = world.Engine().CreateObject("r").AddComponent<Reader>();
    r.out = &seen;
    r.value = 7;
    EXPECT_TRUE(seen.empty());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"create saw 7"}));
}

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
      victim = nullptr;
    }
    engine::Engine& Engine() { return Object().OwnerEngine(); }
  };
  SceneObject& victim = world.Engine().CreateObject("victim");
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
  world.Engine().NotifyQuit();
  EXPECT_EQ(count, 2);
}

// References are watched through a flag made on first use; one taken while its object is being
// torn down must still read as absent afterwards.
struct RefersToItselfOnDestroy : engine::Component {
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
  RefersToItselfOnDestroy::taken = {};
}

}  // namespace
