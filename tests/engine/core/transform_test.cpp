/*
 * Builds small hierarchies in a test world and checks how local and world placement relate when
 * parents change, which parents are refused, and how paths name objects. A transform stores its
 * place relative to its parent, so changing the parent must either recompute the local values or
 * let the world placement jump; the second argument of SetParent chooses. Positions are compared
 * within a tolerance, as they pass through rotation and scale.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "tests/common/test_world.hpp"

namespace {

using engine::Vec3;

void ExpectVecNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transform, ReparentingKeepsWorldPlacement) {
  testing_world::TestWorld world;
  auto& parent = world.Engine().CreateObject("parent");
  parent.Transform().SetPosition({10, 0, 0});
  parent.Transform().SetEulerAngles({0, 90, 0});
  parent.Transform().SetLocalScale({2, 2, 2});
  auto& child = world.Engine().CreateObject("child");
  child.Transform().SetPosition({1, 2, 3});
  child.Transform().SetParent(&parent.Transform(), true);
  // The offset from the parent is (-9, 2, 3); undoing the yaw of 90 and the scale of 2 makes it
  // (-1.5, 1, -4.5) locally.
  ExpectVecNear(child.Transform().Position(), {1, 2, 3});
  // The child's local scale has to become 0.5, so that 0.5 * 2 is still 1.
  ExpectVecNear(child.Transform().LossyScale(), {1, 1, 1});
  EXPECT_EQ(parent.Transform().GetChild(0), &child.Transform());
  EXPECT_EQ(parent.Transform().GetChild(1), nullptr);

  parent.Transform().SetPosition({20, 0, 0});
  // Only the parent moved, by 10 along x, so the child's x goes from 1 to 11.
  ExpectVecNear(child.Transform().Position(), {11, 2, 3});

  child.Transform().SetParent(nullptr, true);  // detaching keeps the world position too
  ExpectVecNear(child.Transform().Position(), {11, 2, 3});
  EXPECT_EQ(parent.Transform().ChildCount(), 0);
  // The detached child is a root of the scene again, next to its former parent.
  EXPECT_EQ(world.Engine().ActiveScene().RootObjects().size(), 2u);
}

TEST(Transform, ReparentingWithoutKeepingUsesLocalValues) {
  testing_world::TestWorld world;
  auto& parent = world.Engine().CreateObject("parent");
  parent.Transform().SetPosition({5, 0, 0});
  auto& child = world.Engine().CreateObject("child");
  child.Transform().SetPosition({1, 0, 0});
  child.Transform().SetParent(&parent.Transform(), false);
  // The local (1, 0, 0) is kept and now counts from the parent: 5 + 1 = 6.
  ExpectVecNear(child.Transform().Position(), {6, 0, 0});
}

TEST(Transform, RefusesCycles) {
  testing_world::TestWorld world;
  auto& a = world.Engine().CreateObject("a");
  auto& b = world.Engine().CreateObject("b", &a.Transform());
  EXPECT_FALSE(a.Transform().SetParent(&b.Transform()));
  EXPECT_FALSE(a.Transform().SetParent(&a.Transform()));
  // A refused call must leave the hierarchy as it was.
  EXPECT_EQ(b.Transform().Parent(), &a.Transform());
}

TEST(Transform, FindAndPath) {
  testing_world::TestWorld world;
  auto& a = world.Engine().CreateObject("a");
  auto& b = world.Engine().CreateObject("b", &a.Transform());
  auto& c = world.Engine().CreateObject("c", &b.Transform());
  // Find starts below the object, so its own name is not in the path, whereas Path and FindByPath
  // begin with the root's name.
  EXPECT_EQ(a.Transform().Find("b/c"), &c.Transform());
  EXPECT_EQ(a.Transform().Find("b/x"), nullptr);
  EXPECT_EQ(c.Transform().Path(), "a/b/c");
  EXPECT_EQ(world.Engine().ActiveScene().FindByPath("a/b/c"), &c);
}

}  // namespace
