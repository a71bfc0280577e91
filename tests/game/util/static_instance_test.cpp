/*
 * Checks how single-instance components treat a second copy. With StaticInstance the newest takes
 * the slot, with Singleton the later copy's object is destroyed, and PersistentSingleton also
 * carries the first copy through scene loads. The last test walks a scene loader to the end of the
 * scene list. Instances are reached through the class, not the world, so the first three tests use
 * component types of their own.
 */
#include "game/util/static_instance.hpp"

#include <gtest/gtest.h>

#include "game/flow/scene_buttons.hpp"
#include "tests/common/test_world.hpp"

namespace {

using hopfill::PersistentSingleton;
using hopfill::Singleton;
using hopfill::StaticInstance;

// Each class passes itself as the template argument, which gives it a slot of its own; registering
// an OtherNewest does not displace a Newest.
class Newest : public StaticInstance<Newest> {};
class OtherNewest : public StaticInstance<OtherNewest> {};
class First : public Singleton<First> {};
class Kept : public PersistentSingleton<Kept> {};

TEST(StaticInstance, TheNewestRegistersAndOlderOnesStayAlive) {
  testing_world::TestWorld w;
  auto& a = w.Engine().CreateObject("A").AddComponent<Newest>();
  // Registration happens while the component is added, before any frame runs.
  EXPECT_EQ(Newest::Instance(), &a);
  auto& b = w.Engine().CreateObject("B").AddComponent<Newest>();
  auto& other = w.Engine().CreateObject("C").AddComponent<OtherNewest>();
  w.Step();
  EXPECT_EQ(Newest::Instance(), &b);
  EXPECT_TRUE(a.IsAlive());
  EXPECT_EQ(OtherNewest::Instance(), &other) << "one instance per class";
  w.Engine().Destroy(b.Object());
  w.Step();
  // The older copy still exists, but the slot does not fall back to it.
  EXPECT_EQ(Newest::Instance(), nullptr) << "a destroyed instance reads as absent";
}

TEST(Singleton, ALaterCopyHasItsObjectDestroyedAndTheFirstStays) {
  testing_world::TestWorld w;
  auto& first = w.Engine().CreateObject("First").AddComponent<First>();
  w.Step();
  engine::SceneObject& copyObject = w.Engine().CreateObject("Copy");
  // The copy's object is about to be destroyed, so it is watched through a Ref, which tests false
  // once its object is gone; a plain reference could not be asked.
  engine::Ref<engine::SceneObject> copy = copyObject;
  copyObject.AddComponent<First>();
  w.Step();
  EXPECT_FALSE(copy);
  EXPECT_EQ(First::Instance(), &first);
  // Once the first is gone, the next one registers.
  w.Engine().Destroy(first.Object());
  // The destruction needs to take effect first: a copy added while the first still held the slot
  // would be destroyed as a duplicate.
  w.Step();
  auto& next = w.Engine().CreateObject("Next").AddComponent<First>();
  EXPECT_EQ(First::Instance(), &next);
}

TEST(PersistentSingleton, LivesThroughSceneLoadsAndTheNextScenesCopyGoes) {
  testing_world::TestWorld w;
  w.Engine().SetSceneList(
      {{"one",
        [](engine::Engine& e, engine::Scene&) { e.CreateObject("Loader").AddComponent<Kept>(); }},
       {"two", [](engine::Engine& e, engine::Scene&) {
          // Both scenes build a Kept, so loading the second creates a rival; the Marker exists
          // only here and proves that this scene was really built.
          e.CreateObject("Loader").AddComponent<Kept>();
          e.CreateObject("Marker");
        }}});
  w.Engine().LoadSceneNow(0);
  w.Step();
  Kept* kept = Kept::Instance();
  ASSERT_NE(kept, nullptr);
  w.Engine().LoadScene(1);
  w.Step();
  EXPECT_EQ(Kept::Instance(), kept);
  EXPECT_EQ(w.Engine().FindObjectsOfType<Kept>().size(), 1u);
  EXPECT_NE(w.Engine().ActiveScene().FindByPath("Marker"), nullptr);
  // At quit the instance is cleared and its object goes.
  w.Engine().NotifyQuit();
  EXPECT_EQ(Kept::Instance(), nullptr);
}

TEST(TestSceneLoader, StepsToTheNextSceneAndRefusesOnePastTheEnd) {
  testing_world::TestWorld w;
  auto build = [](engine::Engine& e, engine::Scene&) { (void)e; };
  w.Engine().SetSceneList({{"a", build}, {"b", build}});
  w.Engine().LoadSceneNow(0);
  auto& loader = w.Engine().CreateObject("Loader").AddComponent<hopfill::TestSceneLoader>();
  w.Step();
  loader.LoadNextScene();
  EXPECT_EQ(w.Engine().ActiveSceneIndex(), 1);
  // Index 1 is the last of two scenes, so this step has nowhere to go: the active scene stays and
  // an error is logged.
  loader.LoadNextScene();
  EXPECT_EQ(w.Engine().ActiveSceneIndex(), 1);
  ASSERT_FALSE(w.LogLines().empty());
  EXPECT_EQ(w.LogLines().back().level, engine::LogLevel::Error);
  w.Engine().NotifyQuit();
}

}  // namespace
