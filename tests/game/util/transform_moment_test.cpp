/*
 * Checks snapshots of a transform's world position, rotation and local scale. Two taken from an
 * unchanged object must be equal and hash alike, while copies altered in one field must differ.
 * The object is then reset and a snapshot written back to it.
 */
#include "game/util/transform_moment.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <unordered_set>

#include "tests/common/test_world.hpp"

namespace {

using hopfill::TransformMoment;

TEST(TransformMoment, SnapshotsCompareExactlyHashAlikeAndPutTheTransformBack) {
  testing_world::TestWorld world;
  auto& parent = world.Engine().CreateObject("Parent");
  parent.Transform().SetPosition({1, 0, 0});
  auto& o = world.Engine().CreateObject("O", &parent.Transform());
  // With the parent at x = 1 this is local (1, 3, 4), so a snapshot of the local position would be
  // caught.
  o.Transform().SetPosition({2, 3, 4});
  o.Transform().SetEulerAngles({10, 20, 30});
  o.Transform().SetLocalScale({1, 2, 3});

  const TransformMoment a(o.Transform());
  const TransformMoment b(o.Transform());
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
  EXPECT_EQ(a.position, engine::Vec3(2, 3, 4)) << "world position, not local";
  EXPECT_FALSE(a.Equals(std::string("not a snapshot")));
  EXPECT_FALSE(a.Equals(42));

  // Each field on its own breaks equality, by the smallest step a float has.
  TransformMoment moved = a;
  moved.position.x = std::nextafter(moved.position.x, 10.0f);
  TransformMoment turned = a;
  turned.rotation.w = std::nextafter(turned.rotation.w, 10.0f);
  TransformMoment scaled = a;
  scaled.localScale.z = std::nextafter(scaled.localScale.z, 10.0f);
  for (const TransformMoment* m : {&moved, &turned, &scaled}) EXPECT_FALSE(a == *m);
  // Of five snapshots a and b collapse into one, leaving four; that takes equality and hash
  // agreeing.
  const std::unordered_set<TransformMoment> set{a, b, moved, turned, scaled};
  EXPECT_EQ(set.size(), 4u);

  o.Transform().SetPosition({0, 0, 0});
  o.Transform().SetEulerAngles({0, 0, 0});
  o.Transform().SetLocalScale({1, 1, 1});
  a.InjectToTransform(o.Transform());
  // Position and angles pass through the parent and a quaternion, so they may come back with
  // rounding; the local scale must return exactly.
  EXPECT_TRUE(engine::ApproxEqual(o.Transform().Position(), engine::Vec3(2, 3, 4)));
  EXPECT_NEAR(o.Transform().EulerAngles().y, 20.0f, 1e-3f);
  EXPECT_EQ(o.Transform().LocalScale(), engine::Vec3(1, 2, 3));
}

}  // namespace
