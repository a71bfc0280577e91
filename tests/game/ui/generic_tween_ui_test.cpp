/*
 * Plays the UI tween component frame by frame and compares the element's position, rotation and
 * scale with values worked out from the elapsed time. Each test builds an element from JSON
 * settings, steps the world, and reads the transform back through the fixture's last created rect.
 * With the settings used here one pass takes a second, so half a second means half way.
 */
#include "game/ui/generic_tween_ui.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "engine/core/time.hpp"
#include "engine/ui/rect_transform.hpp"
#include "tests/game/ui/ui_fixture.hpp"

namespace {

using ui_test::UiFixture;

class TweenUi : public UiFixture {
 protected:
  // An element with the tween component, its settings applied before its first frame.
  hopfill::GenericTweenUI& Element(const engine::Json& settings,
                                   engine::Transform* parent = nullptr) {
    engine::SceneObject& o = E().CreateObject("Element", parent);
    rect_ = &o.AddComponent<engine::RectTransform>();
    // Differs from the start and end positions the tests set, so a tween that never touched the
    // element is told from one that did.
    rect_->SetAnchoredPosition({5.0f, 5.0f});
    auto& tween = o.AddComponent<hopfill::GenericTweenUI>();
    Loader().ApplyFields(tween, settings);
    return tween;
  }
  // Runs frames until `seconds` of real time have passed since the first one.
  void RunFor(float seconds) { W().Step(static_cast<int>(std::lround(seconds * 60.0f))); }

  [[nodiscard]] engine::Vec2 Pos() const { return rect_->AnchoredPosition(); }
  // Folds angles above 180 to negative ones: 330 reads as -30, and a hair below zero does not read
  // as nearly 360.
  [[nodiscard]] float RotZ() const {
    float z = rect_->Transform().LocalEulerAngles().z;
    return z > 180.0f ? z - 360.0f : z;
  }
  [[nodiscard]] float ScaleX() const { return rect_->Transform().LocalScale().x; }

  // Follows the newest element; a test that builds one by hand must set it before using the
  // readers above.
  engine::RectTransform* rect_ = nullptr;
};

constexpr float kFrameSlack = 4.0f;  // one frame of a 200-unit move per second, and a little

TEST_F(TweenUi, NothingToChangeLeavesTheElementWhereItIs) {
  // Position change is on unless switched off, as the tests that omit it show.
  auto& tween = Element({{"_posChange", false}, {"_canLoop", true}});
  RunFor(1.5f);
  EXPECT_EQ(Pos(), engine::Vec2(5.0f, 5.0f));
  EXPECT_FLOAT_EQ(ScaleX(), 1.0f);
  EXPECT_FALSE(tween.Sequence().IsActive()) << "an empty sequence ends at once, looped or not";
}

TEST_F(TweenUi, PositionAndScaleJumpToTheirStartAndPlayTogetherOnce) {
  auto& tween = Element({{"_startPos", {0, -100}},
                         {"_endPos", {0, 100}},
                         {"_scaleChange", true},
                         {"_startScale", {0.5, 0.5, 1}},
                         {"_endScale", {1.5, 1.5, 1}},
                         {"_loopCount", 3},
                         {"_loopType", "Restart"}});
  W().Step();
  EXPECT_NEAR(Pos().y, -100.0f, kFrameSlack) << "the start value is applied in the first frame";
  EXPECT_NEAR(ScaleX(), 0.5f, 0.02f);
  RunFor(0.5f);
  EXPECT_NEAR(Pos().y, 0.0f, kFrameSlack);
  EXPECT_NEAR(ScaleX(), 1.0f, 0.02f);
  // 1.5 s in all: a single pass has ended, while a restarting loop would be half way through its
  // second.
  RunFor(1.0f);
  EXPECT_EQ(Pos(), engine::Vec2(0.0f, 100.0f)) << "without _canLoop the count and type are ignored";
  EXPECT_FLOAT_EQ(ScaleX(), 1.5f);
  EXPECT_FALSE(tween.Sequence().IsActive());
}

TEST_F(TweenUi, TheRotationStartsAtTheEndRotationAndTurnsBackToTheStartRotation) {
  Element({{"_posChange", false},
           {"_rotChange", true},
           {"_startRot", {0, 0, 0}},
           {"_endRot", {0, 0, 90}},
           {"_animationEase", "InOutQuad"}});
  W().Step();
  EXPECT_NEAR(RotZ(), 90.0f, 1.0f);
  RunFor(0.5f);
  // InOutQuad is symmetric, so half the time gives half the angle. It is fastest there, 180
  // degrees a second or 3 a frame, hence the wider tolerance.
  EXPECT_NEAR(RotZ(), 45.0f, 3.0f);
  RunFor(0.6f);
  EXPECT_NEAR(RotZ(), 0.0f, 0.01f);
}

TEST_F(TweenUi, TheRotationIsTheElementsWorldRotationUnderATurnedParent) {
  engine::SceneObject& panel = E().CreateObject("Panel");
  panel.Transform().SetLocalEulerAngles({0, 0, 30});
  Element({{"_posChange", false},
           {"_rotChange", true},
           {"_startRot", {0, 0, 0}},
           {"_endRot", {0, 0, 90}}},
          &panel.Transform());
  const auto worldZ = [this] {
    const float z = rect_->Transform().EulerAngles().z;
    return z > 180.0f ? z - 360.0f : z;
  };
  W().Step();
  EXPECT_NEAR(worldZ(), 90.0f, 2.0f);
  RunFor(1.1f);
  EXPECT_NEAR(worldZ(), 0.0f, 0.01f);
  // World angle 0 under a parent turned by 30 needs a local angle of 0 - 30 = -30.
  EXPECT_NEAR(RotZ(), -30.0f, 0.01f) << "the parent's turn is taken off the element's own";
}

TEST_F(TweenUi, AYoyoLoopGoesToTheEndAndBackWithoutEnd) {
  auto& tween = Element({{"_canLoop", true}, {"_startPos", {0, 0}}, {"_endPos", {100, 0}}});
  RunFor(1.0f);
  EXPECT_NEAR(Pos().x, 100.0f, kFrameSlack);
  RunFor(0.5f);
  EXPECT_NEAR(Pos().x, 50.0f, kFrameSlack) << "on the way back";
  RunFor(0.5f);
  EXPECT_NEAR(Pos().x, 0.0f, kFrameSlack);
  // Brings the total to 10.25 s: five round trips of 2 s, then a quarter of the way out again, so
  // x is 25.
  RunFor(8.25f);
  EXPECT_TRUE(tween.Sequence().IsActive());
  EXPECT_NEAR(Pos().x, 25.0f, kFrameSlack);
}

TEST_F(TweenUi, OnlyARealTimeElementKeepsPlayingWhileGameTimeIsStopped) {
  for (const bool realTime : {false, true}) {
    SCOPED_TRACE(realTime);
    // The previous round left game time stopped.
    engine::Time::SetTimeScale(1.0f);
    Element(
        {{"_isIndependentFromTimeScale", realTime}, {"_startPos", {0, 0}}, {"_endPos", {100, 0}}});
    W().Step();
    engine::Time::SetTimeScale(0.0f);
    const float before = Pos().x;
    RunFor(0.5f);
    if (realTime) {
      EXPECT_NEAR(Pos().x, before + 50.0f, kFrameSlack);
    } else {
      EXPECT_EQ(Pos().x, before);
    }
    E().DestroyImmediate(rect_->Object());
  }
  // The time scale is global, so it is restored for later tests; the checks above are EXPECTs, so
  // a failure still gets here.
  engine::Time::SetTimeScale(1.0f);
}

TEST_F(TweenUi, RemovingTheComponentStopsTheAnimationWhereItStands) {
  auto& tween = Element({{"_startPos", {0, 0}}, {"_endPos", {100, 0}}});
  RunFor(0.5f);
  E().Destroy(tween);
  // The position is read after one more frame, so movement during the removal itself does not
  // count.
  W().Step();
  const engine::Vec2 stopped = Pos();
  RunFor(1.0f);
  EXPECT_EQ(Pos(), stopped);
  // Rules out a tween that stands still only because it had jumped to its end.
  EXPECT_LT(stopped.x, 100.0f);
}

TEST_F(TweenUi, AnElementShownInTheMiddleOfAFramePlaysFromTheNextOne) {
  // Shown in the fixed step: created at once, started only in the next frame, after a tween
  // update has passed in between.
  engine::SceneObject& later = E().CreateObject("Later");
  // Hidden before the component is added, so that its start waits for the callback below.
  later.SetActive(false);
  rect_ = &later.AddComponent<engine::RectTransform>();
  auto& shown = later.AddComponent<hopfill::GenericTweenUI>();
  Loader().ApplyFields(shown, {{"_startPos", {0, 0}}, {"_endPos", {100, 0}}});
  bool once = false;
  E().AddFrameCallback(engine::FramePhase::FixedStep, [&] {
    // The callback runs in every fixed step, but exchange lets only the first one show the
    // element.
    if (!std::exchange(once, true)) later.SetActive(true);
  });
  RunFor(0.5f);
  EXPECT_TRUE(shown.Sequence().IsActive());
  EXPECT_NEAR(Pos().x, 50.0f, 2 * kFrameSlack);
}

}  // namespace
