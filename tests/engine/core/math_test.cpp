/*
 * Checks the interpolation, rotation, colour and random helpers against results worked out by
 * hand. Vectors are compared per component within a tolerance, by a helper shared by the tests,
 * because rotations leave rounding errors. Each test is on its own and needs no engine.
 */
#include <gtest/gtest.h>

#include "engine/core/color.hpp"
#include "engine/core/math.hpp"
#include "engine/core/random.hpp"

namespace {

using namespace engine;

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, ScalarHelpersClampTheirFraction) {
  EXPECT_FLOAT_EQ(Lerp(0.1f, 2.0f, InverseLerp(0, 5, 2.5f)), 1.05f);
  EXPECT_FLOAT_EQ(Lerp(0.1f, 2.0f, InverseLerp(0, 5, 9.0f)), 2.0f);
  EXPECT_FLOAT_EQ(Lerp(0.1f, 2.0f, InverseLerp(0, 5, -1.0f)), 0.1f);
  // An empty range has no fraction to compute (0/0), so the result must be 0.
  EXPECT_FLOAT_EQ(InverseLerp(3, 3, 3), 0.0f);
  EXPECT_EQ(MoveTowards(Vec3(0), Vec3(0, 0, 1), 2.0f), Vec3(0, 0, 1));
  ExpectNear(MoveTowards(Vec3(0), Vec3(0, 0, 10), 2.0f), {0, 0, 2});
}

TEST(Math, EulerRoundTripsAndFollowsZxyOrder) {
  const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {0, 90, 0}, {45, 0, 0}, {0, 0, 180}, {30, 200, 10}};
  for (const Vec3& e : cases) {
    const Quat q = QuatFromEuler(e);
    const Quat back = QuatFromEuler(EulerFromQuat(q));
    // q and -q are the same rotation, hence the absolute dot product; comparing angles would fail
    // where one rotation has several Euler forms.
    EXPECT_NEAR(std::fabs(glm::dot(q, back)), 1.0f, 1e-5f) << e.x << " " << e.y << " " << e.z;
  }
  // Yaw 90 turns forward (+z) to +x.
  ExpectNear(QuatFromEuler({0, 90, 0}) * Vec3(0, 0, 1), {1, 0, 0});
  // Roll is applied before pitch: right (+x) rolled 90 about z points up, then pitch keeps it.
  ExpectNear(QuatFromEuler({90, 0, 90}) * Vec3(1, 0, 0), {0, 0, 1});
}

TEST(Math, LookRotationAndSlerp) {
  ExpectNear(LookRotation({1, 0, 0}) * Vec3(0, 0, 1), {1, 0, 0});
  ExpectNear(LookRotation({0, 0, -1}) * Vec3(0, 1, 0), {0, 1, 0});
  EXPECT_EQ(LookRotation({0, 0, 0}), QuatIdentity());
  const Quat a = QuatIdentity();
  const Quat b = QuatFromEuler({0, 90, 0});
  ExpectNear(EulerFromQuat(Slerp(a, b, 0.5f)), {0, 45, 0});
  ExpectNear(EulerFromQuat(Slerp(a, b, 7.0f)), {0, 90, 0});  // fraction clamped
}

TEST(Math, ColourMatchIsExactForEightBitValues) {
  EXPECT_TRUE(ColorsMatch({1, 1, 1, 1}, Color::White()));
  // One 8-bit step, about 0.0039, must count as different, while 1e-6 below must not.
  EXPECT_FALSE(ColorsMatch({254 / 255.0f, 1, 1, 1}, Color::White()));
  EXPECT_FALSE(ColorsMatch({1, 1, 1, 0}, Color::White()));
  EXPECT_TRUE(ColorsMatch({1, 1, 1, 1 - 1e-6f}, Color::White()));
}

TEST(Math, RandomRangeIsHalfOpenAndSeeded) {
  Random a(42), b(42);
  for (int i = 0; i < 1000; ++i) {
    const int v = a.Range(3, 7);
    EXPECT_GE(v, 3);
    EXPECT_LT(v, 7);
    EXPECT_EQ(v, b.Range(3, 7));
  }
  // An empty range gives its lower bound.
  EXPECT_EQ(a.Range(5, 5), 5);
}

}  // namespace
