#include <gtest/gtest.h>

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

TEST(Scenes, BackgroundLoadReportsProgressOnceAFrame) {
  testing_world::TestWorld world;
  auto& e = world.Engine();
  e.SetSceneList(TwoScenes());
  e.LoadSceneNow(0);
  auto load = e.LoadSceneAsync(1, 4);
  std::vector<float> progress;
  while (!load->IsDone()) {
    world.Step();
    progress.push_back(load->Progress());
    ASSERT_LT(progress.size(), 10u);
  }
  EXPECT_EQ(progress, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
  EXPECT_EQ(e.ActiveSceneIndex(), 1);
  EXPECT_EQ(e.SceneCount(), 2);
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
