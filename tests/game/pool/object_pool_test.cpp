#include "game/pool/object_pool.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/common/test_world.hpp"

namespace {

using hopfill::ObjectPool;

struct Counter : engine::Component {
  static inline int created = 0;
  void OnCreate() override { ++created; }
};

engine::ObjectTemplate Bullet() {
  return {"prefabs/bullet.json", [](engine::Engine& e, engine::Scene&) -> engine::SceneObject& {
            auto& o = e.CreateObject("Bullet");
            o.AddComponent<Counter>();
            return o;
          }};
}

class NamePool : public ::testing::Test {
 protected:
  NamePool() {
    ObjectPool::Instance = nullptr;
    pool = &world_.Engine().CreateObject("Pool").AddComponent<ObjectPool>();
    Counter::created = 0;
  }
  testing_world::TestWorld world_;
  ObjectPool* pool = nullptr;
};

TEST_F(NamePool, ObjectsComeBackFirstInFirstOutThenNewCopiesNamedLikeTheTemplate) {
  auto& a = world_.Engine().Instantiate(Bullet(), {0, 0, 0});
  auto& b = world_.Engine().Instantiate(Bullet(), {0, 0, 0});
  pool->PoolSceneObject(a);
  pool->PoolSceneObject(b);
  EXPECT_FALSE(a.ActiveSelf());
  EXPECT_EQ(pool->QueuedCount("Bullet"), 2);
  EXPECT_EQ(&pool->GetSceneObject(Bullet()), &a);
  EXPECT_TRUE(a.ActiveSelf());
  EXPECT_EQ(&pool->GetSceneObject(Bullet()), &b);
  const int before = Counter::created;
  engine::SceneObject& fresh = pool->GetSceneObject(Bullet());
  EXPECT_NE(&fresh, &a);
  EXPECT_NE(&fresh, &b);
  EXPECT_EQ(fresh.Name(), "Bullet");
  EXPECT_EQ(Counter::created, before + 1) << "one copy made, and learning the name ran no hooks";
}

TEST_F(NamePool, AnyObjectIsQueuedUnderItsOwnName) {
  auto& stray = world_.Engine().CreateObject("Bullet");
  auto& other = world_.Engine().CreateObject("Shell");
  pool->PoolSceneObject(other);
  pool->PoolSceneObject(stray);
  EXPECT_EQ(pool->QueuedCount("Shell"), 1);
  EXPECT_EQ(&pool->GetSceneObject(Bullet()), &stray);
  EXPECT_EQ(pool->QueuedCount("Shell"), 1);
  EXPECT_EQ(pool->GetSceneObject(Bullet()).Name(), "Bullet");
}

TEST_F(NamePool, TemplatesWithoutANameAreToldApartByWhatTheyBuild) {
  const auto unnamed = [](const char* root) {
    return engine::ObjectTemplate{
        "", [root](engine::Engine& e, engine::Scene&) -> engine::SceneObject& {
          return e.CreateObject(root);
        }};
  };
  auto& shell = world_.Engine().CreateObject("Shell");
  pool->PoolSceneObject(shell);
  EXPECT_EQ(pool->GetSceneObject(unnamed("Bullet")).Name(), "Bullet");
  EXPECT_EQ(&pool->GetSceneObject(unnamed("Shell")), &shell);
}

TEST_F(NamePool, OnlyTheFirstLivePoolRegistersAndObjectsDestroyedWhileQueuedAreSkipped) {
  auto& second = world_.Engine().CreateObject("Second").AddComponent<ObjectPool>();
  EXPECT_EQ(ObjectPool::Instance.Get(), pool);
  auto& a = world_.Engine().Instantiate(Bullet(), {0, 0, 0});
  auto& b = world_.Engine().Instantiate(Bullet(), {0, 0, 0});
  second.PoolSceneObject(a);
  second.PoolSceneObject(b);
  world_.Engine().DestroyImmediate(a);
  EXPECT_EQ(&second.GetSceneObject(Bullet()), &b);
}

}  // namespace
