/*
 * Runs small scenes through the physics step and checks body movement, trigger callbacks and shape
 * overlap. The Physics fixture owns a world whose frames last 0.02 seconds, and world_.Step(n)
 * drives it on. TriggerLog components write their callbacks into the fixture's log_, so one vector
 * holds the order of events across objects; the tests clear it between phases to look at one phase
 * at a time. The overlap table needs no stepping and asks the colliders directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/physics.hpp"
#include "tests/common/test_world.hpp"

namespace {

using engine::Vec3;

class TriggerLog : public engine::Component {
 public:
  // Borrowed from the test and used by Note() without a null check, so it must be set before the
  // first step that can report a trigger.
  std::vector<std::string>* log = nullptr;
  void Note(const char* what, engine::Collider& other) {
    log->push_back(Object().Name() + ":" + what + ":" + other.Object().Name());
  }
  void OnTriggerEnter(engine::Collider& o) override { Note("enter", o); }
  void OnTriggerStay(engine::Collider& o) override { Note("stay", o); }
  void OnTriggerExit(engine::Collider& o) override { Note("exit", o); }
};

// One fixed step per frame: the frame time is the fixed-step time.
class Physics : public ::testing::Test {
 protected:
  Physics() : world_(0.02) {}
  engine::Engine& engine() { return world_.Engine(); }
  testing_world::TestWorld world_;
  std::vector<std::string> log_;
};

TEST_F(Physics, BodyMovesByVelocityTimesFixedTime) {
  const float fixed = engine().Time().FixedDelta();
  struct Case {
    const char* name;
    bool kinematic, gravity;
    Vec3 want;  // after two steps from the origin at velocity (1, 0, -2)
  };
  // Gravity changes the velocity before the position moves, so two steps fall g*dt*dt * (1 + 2).
  // With dt = 0.02 that is 9.81 * 0.0004 * 3, about 0.0118 down.
  const Case cases[] = {
      {"free", false, false, {2 * fixed, 0, -4 * fixed}},
      {"kinematic", true, false, {0, 0, 0}},
      {"with gravity", false, true,
       {2 * fixed, -9.81f * fixed * fixed * 3, -4 * fixed}},  // v after the first step is -g*dt
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& o = engine().CreateObject(c.name);
    auto& body = o.AddComponent<engine::Rigidbody>();
    body.SetVelocity({1, 0, -2});
    body.SetIsKinematic(c.kinematic);
    body.SetUseGravity(c.gravity);
    world_.Step(2);
    EXPECT_NEAR(o.Transform().Position().x, c.want.x, 1e-5f);
    EXPECT_NEAR(o.Transform().Position().y, c.want.y, 1e-5f);
    EXPECT_NEAR(o.Transform().Position().z, c.want.z, 1e-5f);
    // Removed at once, so the next case steps a world without this body.
    engine().DestroyImmediate(o);
  }
}

TEST_F(Physics, TriggerEnterStayExitOnceEachInOrderOnBothObjects) {
  auto& zone = engine().CreateObject("Zone");
  auto& box = zone.AddComponent<engine::BoxCollider>();
  box.SetIsTrigger(true);
  box.SetSize({2, 2, 2});
  zone.AddComponent<TriggerLog>().log = &log_;
  auto& ball = engine().CreateObject("Ball");
  ball.Transform().SetPosition({-1.8f, 0, 0});
  ball.AddComponent<engine::SphereCollider>().SetRadius(0.5f);
  ball.AddComponent<TriggerLog>().log = &log_;
  // 0.5 units per step: in at -1.3 (touching the box's edge at -1 with radius 0.5 from -1.5 on),
  // stays at -0.8, ... and leaves once past 1.5.
  ball.AddComponent<engine::Rigidbody>().SetVelocity({25, 0, 0});
  world_.Step(1);
  const std::vector<std::string> entered = {"Zone:enter:Ball", "Ball:enter:Zone"};
  EXPECT_EQ(log_, entered);
  log_.clear();
  world_.Step(1);
  const std::vector<std::string> stayed = {"Zone:stay:Ball", "Ball:stay:Zone"};
  EXPECT_EQ(log_, stayed);
  // These five steps end at -0.3, 0.2, 0.7, 1.2 and 1.7. The first four still touch the zone and
  // log stays, so the exits are only the last two entries.
  world_.Step(5);  // at 1.7: out
  // Stops the test here if the log is too short, because end() - 2 below needs two entries.
  ASSERT_GE(log_.size(), 2u);
  const std::vector<std::string> last(log_.end() - 2, log_.end());
  const std::vector<std::string> left = {"Zone:exit:Ball", "Ball:exit:Zone"};
  EXPECT_EQ(last, left);
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "Zone:exit:Ball"), 1);
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "Zone:enter:Ball"), 0);
  log_.clear();
  // Once the pair has parted, further steps must not repeat the exit.
  world_.Step(2);
  EXPECT_TRUE(log_.empty());
}

TEST_F(Physics, SwitchedOffVisitorLeavesTheTriggerWithOneExit) {
  auto& zone = engine().CreateObject("Zone");
  zone.AddComponent<engine::BoxCollider>().SetIsTrigger(true);
  zone.AddComponent<TriggerLog>().log = &log_;
  // A and B both sit at the origin inside the zone and carry no TriggerLog, so the log holds the
  // zone's side only.
  auto& a = engine().CreateObject("A");
  a.AddComponent<engine::BoxCollider>();
  auto& b = engine().CreateObject("B");
  b.AddComponent<engine::BoxCollider>();
  world_.Step(1);
  a.SetActive(false);
  engine().Destroy(b);
  // Drops the enter events of the first step, leaving just what the next two steps report.
  log_.clear();
  world_.Step(2);
  const std::vector<std::string> want = {"Zone:exit:A"};  // B went with its collider
  EXPECT_EQ(log_, want);
  EXPECT_EQ(engine().Extension<engine::PhysicsWorld>().ContactCount(), 0);
}

TEST(PhysicsShapes, OverlapTableOfShapesAndScales) {
  testing_world::TestWorld world;
  struct Case {
    const char* name;
    bool sphereA, sphereB;
    Vec3 posB;
    Vec3 scaleB;
    bool overlap;
  };
  // Touching counts as overlap: two unit boxes meet at 0.5 + 0.5 = 1.0. A sphere grows with its
  // largest scale, so (1, 2, 1) gives radius 1.0 and 0.5 + 1.0 reaches 1.4, even though the
  // stretch is along y. The sphere off the corner is 0.4 away on both axes, about 0.57 in all,
  // which is more than its radius of 0.5.
  const Case cases[] = {
      {"boxes apart", false, false, {1.1f, 0, 0}, {1, 1, 1}, false},
      {"boxes touching", false, false, {1.0f, 0, 0}, {1, 1, 1}, true},
      {"scaled box reaches", false, false, {1.4f, 0, 0}, {2, 1, 1}, true},
      {"spheres apart", true, true, {1.01f, 0, 0}, {1, 1, 1}, false},
      {"scaled sphere reaches", true, true, {1.4f, 0, 0}, {1, 2, 1}, true},
      {"sphere off a box's corner", false, true, {0.9f, 0.9f, 0}, {1, 1, 1}, false},
      {"sphere on a box's face", false, true, {0.9f, 0, 0}, {1, 1, 1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& oa = world.Engine().CreateObject("A");
    auto& ob = world.Engine().CreateObject("B");
    ob.Transform().SetPosition(c.posB);
    ob.Transform().SetLocalScale(c.scaleB);
    // Both arms of ?: need a common type; with one cast to Collider&, the other converts to it.
    engine::Collider& a = c.sphereA ? static_cast<engine::Collider&>(oa.AddComponent<engine::SphereCollider>())
                                    : oa.AddComponent<engine::BoxCollider>();
    engine::Collider& b = c.sphereB ? static_cast<engine::Collider&>(ob.AddComponent<engine::SphereCollider>())
                                    : ob.AddComponent<engine::BoxCollider>();
    // Asked both ways round, because the answer must not depend on which shape is the caller.
    EXPECT_EQ(a.Overlaps(b), c.overlap);
    EXPECT_EQ(b.Overlaps(a), c.overlap);
    world.Engine().DestroyImmediate(oa);
    world.Engine().DestroyImmediate(ob);
  }
}

}  // namespace
