#include <gtest/gtest.h>

#include "engine/tween/tween.hpp"
#include "tests/game/board/board_fixture.hpp"

namespace {

using board_test::BoardWorld;
using engine::Color;
using engine::Vec3;

// Frames of 0.05 s: the hop's halves end after exactly 4 frames each.
constexpr double kFrame = 0.05;

struct HopSample {
  int frame;      // frames after the hop began
  float height;   // the floor model's world y
  float scale;    // its uniform local scale
};

TEST(TileObject, AHopRisesFallsSwellsSettlesFlipsAndBlends) {
  BoardWorld w(kFrame);
  w.Build({".."});
  hopfill::TileObject* v = w.ViewAt(1, 0);
  engine::Transform& model = v->models[0]->Transform();
  const Color from = v->ShownColor();
  const Color to = w.builder->colors[4];
  v->JumpColor(to);
  EXPECT_EQ(v->LatestID(), 4) << "set before the first frame of the hop";
  EXPECT_EQ(v->ShownColor(), from);
  // Quadratic out: after 1 of 4 frames p = 1 - (3/4)^2 = 0.4375; quadratic in: p = t^2.
  const HopSample samples[] = {
      {1, 0.3f * 0.4375f, 0.8f + 0.2f * 0.4375f},
      {2, 0.3f * 0.75f, 0.8f + 0.2f * 0.75f},
      {4, 0.3f, 1.0f},
      {5, 0.3f - 0.3f * 0.0625f, 1.0f - 0.2f * 0.0625f},
      {8, 0.0f, 0.8f},
  };
  int done = 0;
  for (const HopSample& s : samples) {
    w.Step(s.frame - done);
    done = s.frame;
    SCOPED_TRACE(s.frame);
    EXPECT_NEAR(model.Position().y, s.height, 1e-4);
    EXPECT_NEAR(model.LocalScale().x, s.scale, 1e-4);
    EXPECT_NEAR(model.LocalScale().z, s.scale, 1e-4);
    if (s.frame < 8) {
      EXPECT_NE(v->ShownColor(), to) << "the colour arrives only at 0.4 s";
    }
  }
  EXPECT_EQ(v->ShownColor(), to);
  const engine::Quat r = model.LocalRotation();
  EXPECT_NEAR(std::abs(r.w), 1.0f, 1e-5) << "upright again after the flip";
  EXPECT_EQ(model.Position().x, 1.0f);
}

TEST(TileObject, TheFlipTurnsHalfOverAboutZ) {
  BoardWorld w(kFrame);
  w.Build({"."});
  hopfill::TileObject* v = w.ViewAt(0, 0);
  v->JumpColor(w.builder->colors[3]);
  w.Step(7);  // almost done: nearly upside down about z
  const Vec3 up = v->models[0]->Transform().Up();
  EXPECT_LT(up.y, -0.9f);
  EXPECT_NEAR(up.z, 0.0f, 1e-4);
}

TEST(TileObject, AHopStartedMidHopStacksOnWhereTheModelStands) {
  BoardWorld w(kFrame);
  w.Build({"."});
  hopfill::TileObject* v = w.ViewAt(0, 0);
  engine::Transform& model = v->models[0]->Transform();
  v->JumpColor(w.builder->colors[3]);
  w.Step(2);
  const float mid = model.Position().y;  // 0.225
  v->JumpColor(w.builder->colors[5]);
  EXPECT_EQ(v->LatestID(), 5);
  EXPECT_NEAR(mid, 0.225f, 1e-4);
  w.Step(2);  // the second rise is half-way from `mid` toward mid + 0.3, not from the floor
  EXPECT_NEAR(model.Position().y, mid + 0.3f * 0.75f, 1e-4);
  w.Step(12);
  // Each fall drops 0.3 from where it began, so the second hop leaves the model higher than it
  // started rather than snapping it back.
  EXPECT_GT(model.Position().y, 0.1f);
  EXPECT_EQ(v->ShownColor(), w.builder->colors[5]);
  EXPECT_NEAR(model.LocalScale().x, 0.8f, 1e-4);
}

TEST(TileObject, AHopOnADestroyedTileEndsQuietly) {
  BoardWorld w(kFrame);
  w.Build({".."});
  hopfill::TileObject* v = w.ViewAt(0, 0);
  v->JumpColor(w.builder->colors[3]);
  w.Step(2);
  w.Engine().Destroy(*w.ObjectAt(0, 0));
  w.Step(10);
  EXPECT_EQ(w.ViewAt(0, 0), nullptr);
  EXPECT_EQ(engine::Tween::PlayingTweens(), 0);
}

}  // namespace
