/*
 * Exercises ObjectPool, which keeps switched-off scene objects in queues keyed by object name and
 * builds a new one from the template when the queue has nothing usable. The fixture gives each
 * test a fresh world with one registered pool. Objects go in through PoolSceneObject and come out
 * through GetSceneObject, and comparing addresses tells a reused object from a new copy.
 */
#include "game/pool/object_pool.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "tests/common/test_world.hpp"

namespace {

using hopfill::ObjectPool;

// The total is static, shared by the whole test program, so the fixture sets it back to zero and a
// test compares it before and after a call.
struct Counter : engine::Component {
  static inline int created = 0;
  void OnCreate() override { ++created; }
};

// The template's own name is a file path, but the object it builds is called Bullet, and that is
// the name the queues go by.
engine::ObjectTemplate Bullet() {
  return {"prefabs/bullet.json", [](engine::Engine& e, engine::Scene&) -> engine::SceneObject& {
            auto& o = e.CreateObject("Bullet");
            o.AddComponent<Counter>();
            return o;
          }};
}

// Runs its work once, inside the next frame, where a destroyed object stays until the frame ends.
struct NamePoolFrameWork : engine::Component {
  std::function<void()> work;
  void OnUpdate() override {
    // The exchange empties the member before the call runs, so later frames find nothing to do.
    if (work) std::exchange(work, nullptr)();
  }
};

class NamePool : public ::testing::Test {
 protected:
  NamePool() {
    // The pointer is static and could still refer to an earlier test's pool; it is cleared before
    // the component is added so that the new pool registers itself.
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
  // Nothing called Bullet is queued, so a new object is made. With an empty template name, the
  // pool has to learn the queue's name from the object the builder makes.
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
  // This removes the head of the queue, so the next request has to pass over the dead entry to
  // reach the second object.
  world_.Engine().DestroyImmediate(a);
  EXPECT_EQ(&second.GetSceneObject(Bullet()), &b);
}

TEST_F(NamePool, AnObjectIsQueuedOnceAndNeverHandedOutOnceQueuedForDestruction) {
  auto& a = world_.Engine().Instantiate(Bullet(), {0, 0, 0});
  pool->PoolSceneObject(a);
  pool->PoolSceneObject(a);
  EXPECT_EQ(pool->QueuedCount("Bullet"), 1);
  EXPECT_EQ(&pool->GetSceneObject(Bullet()), &a);
  EXPECT_NE(&pool->GetSceneObject(Bullet()), &a) << "handed out once, not twice";
  // Renamed and queued again: it waits under its new name alone.
  pool->PoolSceneObject(a);
  a.SetName("Shell");
  pool->PoolSceneObject(a);
  // The emptied Bullet queue keeps its key with length 0, so the expected map lists it as well.
  EXPECT_EQ(pool->QueueLengths(), (std::map<std::string, int>{{"Bullet", 0}, {"Shell", 1}}));
  // A rename alone does not move the entry: the object still waits under Shell, so a request for
  // Bullet has to build a new one.
  a.SetName("Bullet");
  EXPECT_NE(&pool->GetSceneObject(Bullet()), &a);
  // Destroyed inside a frame, it stays until the frame ends, queued but never to be handed out.
  auto& doomed = world_.Engine().Instantiate(Bullet(), {0, 0, 0});
  pool->PoolSceneObject(doomed);
  engine::SceneObject* handed = nullptr;
  world_.Engine().CreateObject("Driver").AddComponent<NamePoolFrameWork>().work = [&] {
    world_.Engine().Destroy(doomed);
    EXPECT_EQ(pool->QueuedCount("Bullet"), 0);
    handed = &pool->GetSceneObject(Bullet());
    EXPECT_NE(handed, &doomed);
  };
  world_.Step();
  ASSERT_NE(handed, nullptr);
  EXPECT_TRUE(handed->ActiveSelf());
}

}  // namespace
