/*
 * Exercises ObjectPoolVask, a last-in, first-out pool whose objects are switched off while they
 * wait. An object returns through Push, through its own ReturnToPool or just by being switched
 * off; as Push switches it off too, several tests check that one return leaves one entry.
 * PooledCount shows how many can be handed out, and addresses show whether Pull reused an object
 * or made one. A Pull without a position keeps the template's placement.
 */
#include "game/pool/object_pool_vask.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/pool/pool_object.hpp"
#include "tests/common/test_world.hpp"

namespace {

using hopfill::ObjectPoolVask;
using hopfill::PoolObject;

// The name is captured by value, so the builder does not depend on the caller's string. The height
// of 5 is there to tell the template's placement from a default at the origin.
engine::ObjectTemplate ShapeTemplate(const std::string& name) {
  return {name, [name](engine::Engine& e, engine::Scene&) -> engine::SceneObject& {
            auto& o = e.CreateObject(name);
            o.Transform().SetPosition({0, 5, 0});
            o.AddComponent<PoolObject>();
            return o;
          }};
}

// Pools are locals of the test bodies, so they are destroyed before the world that holds their
// objects.
class StackPool : public ::testing::Test {
 protected:
  engine::Engine& engine() { return world_.Engine(); }
  testing_world::TestWorld world_;
};

TEST_F(StackPool, ObjectsMadeUpFrontWaitSwitchedOff) {
  ObjectPoolVask<PoolObject> pool(ShapeTemplate("Cube"), 3);
  EXPECT_EQ(pool.PooledCount(), 3);
  const auto made = engine().FindObjectsOfType<PoolObject>();
  EXPECT_TRUE(made.empty()) << "every one of them is switched off";
  EXPECT_EQ(pool.PooledCount(), 3) << "switching them off did not push them a second time";
  // A negative count up front is treated as zero.
  ObjectPoolVask<PoolObject> none(ShapeTemplate("Cube"), -2);
  EXPECT_EQ(none.PooledCount(), 0);
}

TEST_F(StackPool, TheLastPushedIsPulledFirstAndAnEmptyPoolMakesANewObject) {
  ObjectPoolVask<PoolObject> pool(ShapeTemplate("Cube"), 0);
  PoolObject& made = pool.Pull();
  EXPECT_EQ(pool.PooledCount(), 0);
  EXPECT_TRUE(made.Object().ActiveSelf());
  EXPECT_EQ(made.Transform().Position(), engine::Vec3(0, 5, 0)) << "the template's own placement";
  // The first object is still out, so this pull makes a second one. Pushed in the order made,
  // other, they must come back as other, made.
  PoolObject& other = pool.Pull();
  pool.Push(made);
  pool.Push(other);
  EXPECT_FALSE(made.Object().ActiveSelf());
  EXPECT_EQ(pool.PooledCount(), 2) << "Push's own switch-off does not push again";
  EXPECT_EQ(&pool.Pull(), &other);
  EXPECT_EQ(&pool.Pull(), &made);
  EXPECT_EQ(pool.PooledCount(), 0);
}

TEST_F(StackPool, ASwitchedOffObjectGoesBackOnceHoweverItIsReturned) {
  ObjectPoolVask<PoolObject> pool(ShapeTemplate("Cube"), 0);
  PoolObject& a = pool.Pull();
  a.Object().SetActive(false);  // a shredder, a timer, anything
  EXPECT_EQ(pool.PooledCount(), 1);
  // Pulling takes the entry out again, so the count of 1 after the next return comes from that
  // return alone.
  EXPECT_EQ(&pool.Pull(), &a);
  a.ReturnToPool();  // returned by hand while still on
  EXPECT_EQ(pool.PooledCount(), 1) << "the switch-off that Push applies must not push it again";
  EXPECT_FALSE(a.Object().ActiveSelf());
  EXPECT_EQ(&pool.Pull(), &a);
  EXPECT_EQ(pool.PooledCount(), 0);
}

TEST_F(StackPool, CallbacksSeeEachObjectAndThePullCallbackSeesItBeforeItIsPlaced) {
  std::vector<std::string> seen;
  // After the template come the pull callback, the push callback and the number of objects made up
  // front, here 1.
  ObjectPoolVask<PoolObject> pool(
      ShapeTemplate("Cube"),
      [&](PoolObject& p) {
        seen.push_back("pull at y " + std::to_string(static_cast<int>(p.Transform().Position().y)) +
                       (p.Object().ActiveSelf() ? " on" : " off"));
      },
      [&](PoolObject& p) {
        seen.push_back(std::string("push ") + (p.Object().ActiveSelf() ? "on" : "off"));
      },
      1);
  EXPECT_TRUE(seen.empty()) << "objects made up front pass no callback";
  PoolObject& p = pool.Pull({1, 2, 3}, engine::QuatFromEuler({0, 90, 0}));
  EXPECT_EQ(p.Transform().Position(), engine::Vec3(1, 2, 3));
  EXPECT_NEAR(p.Transform().EulerAngles().y, 90.0f, 1e-3f);
  p.Object().SetActive(false);
  // The height is still the template's 5 and not the 2 asked for, so the pull callback runs after
  // switching on but before placing. The push callback runs once the object is already off.
  EXPECT_EQ(seen, (std::vector<std::string>{"pull at y 5 on", "push off"}));
}

TEST_F(StackPool, AnObjectPushedIntoAnotherPoolReturnsToThePoolThatPulledItLast) {
  ObjectPoolVask<PoolObject> first(ShapeTemplate("Cube"), 0);
  ObjectPoolVask<PoolObject> second(ShapeTemplate("Cube"), 0);
  PoolObject& p = first.Pull();
  second.Push(p);
  EXPECT_EQ(first.PooledCount(), 0) << "its own return hook must not also push it into the first";
  EXPECT_EQ(second.PooledCount(), 1);
  EXPECT_EQ(&second.Pull(), &p);
  // The second pool pulled it last, so the switch-off sends it there, although the first pool made
  // it: the counts end at 0 and 1.
  p.Object().SetActive(false);
  EXPECT_EQ(first.PooledCount(), 0);
  EXPECT_EQ(second.PooledCount(), 1);
}

TEST_F(StackPool, ObjectsOutliveTheirPoolAndPooledObjectsDestroyedFromOutsideAreSkipped) {
  auto pool = std::make_unique<ObjectPoolVask<PoolObject>>(ShapeTemplate("Cube"), 0);
  PoolObject& out = pool->Pull();
  PoolObject& doomed = pool->Pull();
  pool->Push(doomed);
  engine().DestroyImmediate(doomed.Object());
  PoolObject& fresh = pool->Pull();  // a new one: the destroyed one is never handed out
  EXPECT_TRUE(fresh.IsAlive());
  // The two found are the object still out and the fresh one; the doomed one no longer exists.
  EXPECT_EQ(engine().FindObjectsOfType<PoolObject>().size(), 2u);
  pool.reset();
  out.Object().SetActive(false);  // its pool has gone: it is only switched off
  EXPECT_FALSE(out.Object().ActiveSelf());
  // An object destroyed while out is not pushed by the switch-off that destroying runs.
  ObjectPoolVask<PoolObject> next(ShapeTemplate("Cube"), 0);
  PoolObject& gone = next.Pull();
  engine().DestroyImmediate(gone.Object());
  EXPECT_EQ(next.PooledCount(), 0);
}

// Runs its work once, inside the next frame, where a destroyed object stays until the frame ends.
struct StackPoolFrameWork : engine::Component {
  std::function<void()> work;
  void OnUpdate() override {
    if (work) std::exchange(work, nullptr)();
  }
};

TEST_F(StackPool, AnObjectQueuedForDestructionIsNeverHandedOutNorCounted) {
  ObjectPoolVask<PoolObject> pool(ShapeTemplate("Cube"), 0);
  PoolObject* handed = nullptr;
  PoolObject* doomed = nullptr;
  // Pull, Push and Destroy all happen within one frame, so the doomed object still exists when the
  // pool is asked again and must be refused for being queued for destruction, not for being gone.
  engine().CreateObject("Driver").AddComponent<StackPoolFrameWork>().work = [&] {
    doomed = &pool.Pull();
    pool.Push(*doomed);
    engine().Destroy(doomed->Object());  // at the end of this frame; its reference lives till then
    EXPECT_EQ(pool.PooledCount(), 0) << "it cannot be handed out";
    handed = &pool.Pull();
    EXPECT_NE(handed, doomed);
  };
  world_.Step();  // the doomed object is freed at the end of this frame
  // The pointer is set inside the work, so a null here would mean that the frame never ran it.
  ASSERT_NE(handed, nullptr);
  EXPECT_TRUE(handed->Object().ActiveSelf()) << "what Pull gave is still there after the frame";
}

TEST_F(StackPool, AnObjectReturnedTwiceIsInItsPoolOnceAndInOnePoolOnly) {
  ObjectPoolVask<PoolObject> pool(ShapeTemplate("Cube"), 0);
  ObjectPoolVask<PoolObject> other(ShapeTemplate("Cube"), 0);
  PoolObject& a = pool.Pull();
  pool.Push(a);
  pool.Push(a);
  a.ReturnToPool();
  EXPECT_EQ(pool.PooledCount(), 1);
  EXPECT_EQ(&pool.Pull(), &a);
  // The pull above took the one entry, so a duplicate left by the three returns would surface here
  // as the same object.
  EXPECT_NE(&pool.Pull(), &a) << "handed out once, not twice";
  // Pushed into a second pool while waiting in the first: it waits in the second alone.
  PoolObject& b = pool.Pull();
  pool.Push(b);
  other.Push(b);
  EXPECT_EQ(pool.PooledCount(), 0);
  EXPECT_EQ(other.PooledCount(), 1);
  pool.Push(b);  // and back: one entry in the first, none left in the second
  EXPECT_EQ(pool.PooledCount(), 1);
  EXPECT_EQ(other.PooledCount(), 0);
  EXPECT_EQ(&pool.Pull(), &b);
  EXPECT_EQ(pool.PooledCount(), 0);
  // The push back into the first pool removed the entry here, so this pool is empty and has to
  // make an object of its own.
  EXPECT_NE(&other.Pull(), &b);
}

}  // namespace
