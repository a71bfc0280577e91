#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "tests/common/test_world.hpp"

namespace {

using engine::Component;

struct SceneLoader : Component {
  int target = -1;
  int framesSeen = 0;
  void OnUpdate() override {
    ++framesSeen;
    if (target >= 0) {
      Object().OwnerEngine().LoadScene(target);
      target = -1;
    }
  }
};

std::vector<engine::SceneEntry> TwoScenes() {
  return {{"first", [](engine::Engine& e, engine::Scene&) { e.CreateObject("in-first"); }},
          {"second", [](engine::Engine& e, engine::Scene&) { e.CreateObject("in-second"); }}};
}

TEST(Scenes, LoadAskedDuringFrameHappensAfterIt) {
  testing_world::TestWorld world;
  auto& e = world.Engine();
  e.SetSceneList(TwoScenes());
  e.LoadSceneNow(0);
  auto& loader = e.CreateObject("loader").AddComponent<SceneLoader>();
  engine::Ref<SceneLoader> ref(loader);
  loader.target = 1;
  struct Late : Component {
    int* ran = nullptr;
    void OnLateUpdate() override { ++*ran; }
  };
  int lateRan = 0;
  e.CreateObject("late").AddComponent<Late>().ran = &lateRan;
  world.Step();
  EXPECT_EQ(lateRan, 1);  // the rest of the frame still ran in the old scene
  EXPECT_FALSE(ref);
  EXPECT_EQ(e.ActiveSceneIndex(), 1);
  EXPECT_EQ(e.ActiveScene().Name(), "second");
  EXPECT_NE(e.ActiveScene().FindByPath("in-second"), nullptr);
  EXPECT_EQ(e.ActiveScene().FindByPath("in-first"), nullptr);
}

// Counts its starts: a scene whose starts have not run has not built what it shows.
struct Starter : Component {
  static inline int started = 0;
  void OnStart() override { ++started; }
};

TEST(Scenes, ASceneCountsAsStartedOnlyOnceItsStartsHaveRun) {
  // By a direct load asked for in a frame and by a background load: at the end of the frame
  // that makes it active the new scene is not started (a window keeps the old frame up), and
  // the next frame's starts make it so.
  std::vector<engine::SceneEntry> list = TwoScenes();
  list[1].build = [](engine::Engine& e, engine::Scene&) {
    e.CreateObject("in-second").AddComponent<Starter>();
  };
  for (const bool background : {false, true}) {
    SCOPED_TRACE(background ? "background" : "direct");
    testing_world::TestWorld world;
    auto& e = world.Engine();
    e.SetSceneList(list);
    e.LoadSceneNow(0);
    world.Step();
    EXPECT_TRUE(e.ActiveSceneStarted());
    Starter::started = 0;
    if (background) {
      (void)e.LoadSceneAsync(1);
    } else {
      e.CreateObject("loader").AddComponent<SceneLoader>().target = 1;
    }
    world.Step();
    ASSERT_EQ(e.ActiveSceneIndex(), 1);
    EXPECT_FALSE(e.ActiveSceneStarted());
    EXPECT_EQ(Starter::started, 0);
    world.Step();
    EXPECT_TRUE(e.ActiveSceneStarted());
    EXPECT_EQ(Starter::started, 1);
  }
}

TEST(Scenes, KeptObjectsSurviveLoads) {
  testing_world::TestWorld world;
  auto& e = world.Engine();
  e.SetSceneList(TwoScenes());
  e.LoadSceneNow(0);
  auto& keeper = e.CreateObject("keeper");
  e.CreateObject("child", &keeper.Transform());
  engine::Ref<engine::SceneObject> ref(keeper);
  e.DontDestroyOnLoad(keeper);
  e.LoadSceneNow(1);
  EXPECT_TRUE(ref);
  EXPECT_NE(e.KeptScene().FindByPath("keeper/child"), nullptr);
}

// A parent may belong to the other scene than its child (a kept object put under a scene's one,
// or the other way round): destroying the parent takes the child along, and neither scene reads
// an object the other has freed (the sanitizer build sees such a read).
TEST(Scenes, DestroyingAParentTakesItsChildFromTheOtherSceneAlong) {
  for (const bool keptChild : {true, false}) {
    SCOPED_TRACE(keptChild ? "a kept child under a scene's parent" : "a scene's child under a kept parent");
    testing_world::TestWorld world;
    auto& e = world.Engine();
    auto& parent = e.CreateObject("parent");
    auto& child = e.CreateObject("child");
    e.DontDestroyOnLoad(keptChild ? child : parent);
    child.Transform().SetParent(&parent.Transform());
    auto& bystander = e.CreateObject("bystander");
    engine::Ref<engine::SceneObject> parentRef(parent), childRef(child), bystanderRef(bystander);
    e.Destroy(parent);
    world.Step();
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_TRUE(bystanderRef);
    EXPECT_EQ(e.ActiveScene().FindByPath("parent"), nullptr);
    EXPECT_EQ(e.KeptScene().FindByPath("parent"), nullptr);
  }
}

// An object belongs to its root's scene: put under a kept object it is kept across a load with
// it, and a kept object put under a scene's object goes with that scene.
TEST(Scenes, AnObjectGivenAParentInTheOtherSceneGoesWithThatScene) {
  testing_world::TestWorld world;
  auto& e = world.Engine();
  e.SetSceneList(TwoScenes());
  e.LoadSceneNow(0);
  auto& keeper = e.CreateObject("keeper");
  e.DontDestroyOnLoad(keeper);
  auto& joined = e.CreateObject("joined");
  e.CreateObject("below", &joined.Transform());
  joined.Transform().SetParent(&keeper.Transform());
  auto& holder = e.CreateObject("holder");
  auto& leaver = e.CreateObject("leaver");
  e.DontDestroyOnLoad(leaver);
  leaver.Transform().SetParent(&holder.Transform());
  EXPECT_EQ(&joined.OwnerScene(), &e.KeptScene());
  EXPECT_EQ(&leaver.OwnerScene(), &e.ActiveScene());
  engine::Ref<engine::SceneObject> joinedRef(joined), leaverRef(leaver);

  e.LoadSceneNow(1);
  world.Step();
  EXPECT_TRUE(joinedRef);
  EXPECT_FALSE(leaverRef);
  EXPECT_NE(e.KeptScene().FindByPath("keeper/joined/below"), nullptr);
  ASSERT_EQ(keeper.Transform().Children().size(), 1u);
  EXPECT_EQ(keeper.Transform().Children()[0]->Object().Name(), "joined");
  // Back out as a root, it stays in the scene it is in now.
  joined.Transform().SetParent(nullptr);
  EXPECT_NE(e.KeptScene().FindByPath("joined/below"), nullptr);
}

// Counts its hooks, so a test sees when a scene's components come alive.
struct Woken : Component {
  static inline int created = 0;
  void OnCreate() override { ++created; }
};

// A scene of `objects` objects with a counting component each, one build step per object.
engine::SceneEntry Props(int objects) {
  std::vector<std::function<void(engine::Engine&)>> parts;
  for (int i = 0; i < objects; ++i) {
    parts.push_back([i](engine::Engine& e) {
      e.CreateObject("prop" + std::to_string(i)).AddComponent<Woken>();
    });
  }
  return testing_world::SteppedScene("props", std::move(parts));
}

TEST(Scenes, BackgroundLoadBuildsAFewStepsAFrameAndWakesTheSceneWhenItIsWhole) {
  struct Case {
    int objects, stepsPerFrame;
    std::vector<float> progress;  // after each frame
  };
  const Case cases[] = {
      {10, 4, {0.4f, 0.8f, 1.0f}},
      {3, 1, {1.0f / 3, 2.0f / 3, 1.0f}},
      {2, 5, {1.0f}},
      {0, 4, {1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.objects) + " objects, " + std::to_string(c.stepsPerFrame));
    testing_world::TestWorld world;
    auto& e = world.Engine();
    e.SetSceneList({TwoScenes()[0], Props(c.objects)});
    e.LoadSceneNow(0);
    Woken::created = 0;
    auto load = e.LoadSceneAsync(1, c.stepsPerFrame);
    std::vector<float> progress;
    while (!load->IsDone() && progress.size() < 10) {
      world.Step();
      progress.push_back(load->Progress());
      const bool whole = load->Progress() == 1.0f;
      // Out of sight until whole: the old scene plays on, nothing of the new one is awake.
      EXPECT_EQ(load->IsDone(), whole);
      EXPECT_EQ(e.ActiveSceneIndex(), whole ? 1 : 0);
      EXPECT_EQ(e.ActiveScene().FindByPath("in-first") != nullptr, !whole);
      EXPECT_EQ(Woken::created, whole ? c.objects : 0);
    }
    ASSERT_EQ(progress.size(), c.progress.size());
    for (std::size_t i = 0; i < progress.size(); ++i) EXPECT_FLOAT_EQ(progress[i], c.progress[i]);
    EXPECT_EQ(e.ActiveScene().ObjectCount(), static_cast<std::size_t>(c.objects));
    EXPECT_EQ(e.ActiveScene().FindByPath("prop0") != nullptr, c.objects > 0);
  }
}

TEST(Scenes, ADirectLoadDropsAHalfBuiltBackgroundSceneWithoutWakingIt) {
  testing_world::TestWorld world;
  auto& e = world.Engine();
  auto list = TwoScenes();
  list.push_back(Props(12));
  e.SetSceneList(std::move(list));
  e.LoadSceneNow(0);
  Woken::created = 0;
  auto load = e.LoadSceneAsync(2, 4);
  world.Step();
  ASSERT_FLOAT_EQ(load->Progress(), 1.0f / 3);
  e.CreateObject("loader").AddComponent<SceneLoader>().target = 1;
  world.Step();
  EXPECT_TRUE(load->IsDone());
  EXPECT_LT(load->Progress(), 1.0f);
  EXPECT_EQ(e.ActiveSceneIndex(), 1);
  EXPECT_EQ(Woken::created, 0);
  world.Step(5);
  EXPECT_EQ(e.ActiveSceneIndex(), 1) << "the dropped load never finishes";
  // A new background load after it starts afresh.
  auto again = e.LoadSceneAsync(2, 100);
  world.Step();
  EXPECT_TRUE(again->IsDone());
  EXPECT_EQ(e.ActiveSceneIndex(), 2);
  EXPECT_EQ(Woken::created, 12);
}

TEST(Scenes, OutOfRangeIndexIsRefusedWithAnError) {
  testing_world::TestWorld world;
  auto& e = world.Engine();
  e.SetSceneList(TwoScenes());
  e.LoadSceneNow(0);
  e.LoadScene(5);
  EXPECT_EQ(e.ActiveSceneIndex(), 0);
  ASSERT_FALSE(world.LogLines().empty());
  EXPECT_EQ(world.LogLines().back().level, engine::LogLevel::Error);
}

}  // namespace
