/*
 * Checks the on-screen joystick from pointer input to the direction a player is given. A press
 * puts ring and knob under the pointer, a drag moves the knob and sets a unit vector, and a
 * release puts both back and clears it. VaskJoystickInput then turns that vector by the camera's
 * heading, and the example mover passes the result to its body as velocity. The joystick is found
 * through a static Instance and the camera through a cache, so the last two tests cover a missing
 * joystick and a destroyed camera.
 */
#include "game/input/joystick_movement.hpp"

#include <gtest/gtest.h>

#include "engine/core/renderer.hpp"
#include "engine/physics/physics.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/input/player_movement_examples.hpp"
#include "game/util/vask_utility_input.hpp"
#include "tests/game/input/input_fixture.hpp"

namespace {

using engine::Vec2;
using hopfill::JoystickMovement;

/// A 1000 x 1000 screen, one canvas unit per pixel; the joystick's pad covers the screen, its
/// ring (200 units, so a radius of 100) rests with its centre at (200, 200).
class Joystick : public input_testing::InputTest {
 protected:
  // The screen size comes first because layout and pointer positions depend on it. The ring and
  // knob are children of the pad, and the pad carries the JoystickMovement that receives the
  // pointer events.
  Joystick() {
    engine().Input().SetScreenSize(1000, 1000);
    // Cleared before the new joystick is added, so that a value left by an earlier test cannot
    // stand in its way.
    JoystickMovement::Instance = nullptr;
    auto& canvasObject = engine().CreateObject("Canvas");
    canvasObject.AddComponent<engine::Canvas>().scaleWithScreenSize = false;
    auto& pad = Element("Pad", {500, 500}, {1000, 1000}, canvasObject);
    ring = &Element("Ring", {200, 200}, {200, 200}, pad);
    knob = &Element("Knob", {200, 200}, {80, 80}, pad);
    ring->AddComponent<engine::Image>();
    knob->AddComponent<engine::Image>();
    stick = &pad.AddComponent<JoystickMovement>();
    stick->innerJoystick = knob;
    stick->outerJoystick = ring;
    // The knob and ring are assigned after AddComponent, so a frame has to pass with both in place
    // before a test reads the radius or rest position.
    world_.Step();
  }
  // Both anchors sit at the parent's lower-left corner, so centre is counted from there. The pad
  // covers the screen, which makes its children's coordinates screen pixels as well.
  engine::SceneObject& Element(const char* name, Vec2 centre, Vec2 size,
                               engine::SceneObject& parent) {
    auto& o = engine().CreateObject(name, &parent.Transform());
    auto& r = o.AddComponent<engine::RectTransform>();
    r.SetAnchorMin({0, 0});
    r.SetAnchorMax({0, 0});
    r.SetAnchoredPosition(centre);
    r.SetSizeDelta(size);
    return o;
  }
  // Converts to screen pixels, so results compare directly with the positions given to Mouse.
  Vec2 At(engine::SceneObject* o) {
    return engine::ScreenPosition(*o->GetComponent<engine::RectTransform>(), engine().Input());
  }

  // Borrowed: the engine owns the objects, and the constructor fills these in.
  engine::SceneObject* ring = nullptr;
  engine::SceneObject* knob = nullptr;
  JoystickMovement* stick = nullptr;
};

TEST_F(Joystick, TheRadiusComesFromTheRingAndTheFirstChildsScale) {
  EXPECT_FLOAT_EQ(stick->JoystickRadius(), 100.0f);
  EXPECT_EQ(stick->JoystickOriginalPos(), Vec2(200, 200));
  EXPECT_EQ(JoystickMovement::Instance.Get(), stick);
}

TEST_F(Joystick, APressMovesTheJoystickUnderThePointerWithoutADirection) {
  Mouse({600, 400}, 1);
  EXPECT_EQ(At(ring), Vec2(600, 400));
  EXPECT_EQ(At(knob), Vec2(600, 400));
  EXPECT_FALSE(stick->IsMoving());
  auto& player = engine().CreateObject("Player");
  // A heading other than zero, so that a turn towards a zero direction would show.
  player.Transform().SetEulerAngles({0, 30, 0});
  EXPECT_EQ(hopfill::VaskUtility::VaskJoystickInput(player.Transform(), true), Vec2(0, 0));
  EXPECT_NEAR(player.Transform().EulerAngles().y, 30.0f, 1e-3f) << "not turned at rest";
}

// The vector has full length however short the drag is: 50 pixels gives (1, 0) just as 300 does.
// Only the knob's position is limited, so (300, 400), 500 long, is cut to (60, 80) from the
// centre.
TEST_F(Joystick, TheKnobFollowsTheDragWithinTheRadiusAndTheDirectionIsAUnitVector) {
  struct Case {
    Vec2 drag;
    Vec2 knob;
    Vec2 direction;
  };
  const Case cases[] = {
      {{650, 400}, {650, 400}, {1, 0}},  // inside the radius: under the pointer
      {{900, 400}, {700, 400}, {1, 0}},  // beyond: on the circle, in the drag's direction
      {{600, 100}, {600, 300}, {0, -1}},
      {{900, 800}, {660, 480}, {0.6f, 0.8f}},  // 300, 400 away: 100 along (0.6, 0.8)
  };
  // One press serves all the cases, as each drag is measured from the press point and not from the
  // previous position.
  Mouse({600, 400}, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.drag.x << ", " << c.drag.y);
    Mouse(c.drag);
    EXPECT_NEAR(At(knob).x, c.knob.x, 1e-3f);
    EXPECT_NEAR(At(knob).y, c.knob.y, 1e-3f);
    EXPECT_NEAR(stick->joystickVector.x, c.direction.x, 1e-5f);
    EXPECT_NEAR(stick->joystickVector.y, c.direction.y, 1e-5f);
    EXPECT_EQ(At(ring), Vec2(600, 400)) << "the ring stays where the press put it";
  }
  Mouse({600, 400});  // back onto the press point while still down
  // An offset of zero has no direction to normalize and must give exactly zero.
  EXPECT_EQ(stick->joystickVector, Vec2(0, 0));
  EXPECT_FALSE(stick->IsMoving());
  // Drags out again first, so that the release has a vector and a moved knob to reset.
  Mouse({700, 400});
  Mouse({700, 400}, -1);
  EXPECT_EQ(stick->joystickVector, Vec2(0, 0));
  EXPECT_EQ(At(ring), Vec2(200, 200));
  EXPECT_EQ(At(knob), Vec2(200, 200));
}

// The result's x is world x and its y is world z. At yaw 90 the camera looks along +x and its
// right is -z, so pushing the knob right gives (0, -1).
TEST_F(Joystick, TheDirectionTurnsWithTheCameraHeading) {
  auto& cameraObject = engine().CreateObject("Camera");
  cameraObject.AddComponent<engine::Camera>();
  auto& player = engine().CreateObject("Player");
  struct Case {
    float yaw;
    Vec2 knob;  // where the knob is pushed from (600, 400)
    Vec2 expected;
  };
  const Case cases[] = {
      {0, {600, 500}, {0, 1}},   // up: the camera's forward, world +z
      {0, {700, 400}, {1, 0}},   // right: the camera's right, world +x
      {90, {600, 500}, {1, 0}},  // turned 90 degrees: up is world +x
      {90, {700, 400}, {0, -1}}, {180, {600, 500}, {0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " knob " << c.knob.x << ", " << c.knob.y);
    // The pitch of 20 must not show in the result: only the yaw may turn the direction, and its
    // length has to stay 1.
    cameraObject.Transform().SetEulerAngles({20, c.yaw, 0});
    Mouse({600, 400}, 1);
    Mouse(c.knob);
    const Vec2 r = hopfill::VaskUtility::VaskJoystickInput(player.Transform(), true);
    EXPECT_NEAR(r.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(r.y, c.expected.y, 1e-5f);
    const engine::Vec3 forward = player.Transform().Forward();
    EXPECT_NEAR(forward.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(forward.z, c.expected.y, 1e-5f);
    // Ends the drag, so that the next case's press centres the joystick at (600, 400) again.
    Mouse(c.knob, -1);
  }
}

TEST_F(Joystick, TheExampleMoverDrivesItsBodyAndRestsWithTheKnob) {
  engine().CreateObject("Camera").AddComponent<engine::Camera>();
  auto& player = engine().CreateObject("Player");
  auto& body = player.AddComponent<engine::Rigidbody>();
  player.AddComponent<hopfill::PlayerMovementJoystickExample>();
  // A downward speed, to show that resting clears y as well and not just the two steered axes.
  body.SetVelocity({0, -5, 0});
  world_.Step();
  EXPECT_EQ(body.Velocity(), engine::Vec3(0, 0, 0)) << "at rest every component is zeroed";
  Mouse({600, 400}, 1);
  Mouse({600, 300});
  // The knob is pulled straight down under an unturned camera, so the direction is (0, -1) and the
  // body moves along -z at 1 unit a second.
  EXPECT_NEAR(body.Velocity().z, -1.0f, 1e-5f);
  EXPECT_NEAR(body.Velocity().x, 0.0f, 1e-5f);
  Mouse({600, 300}, -1);
  EXPECT_EQ(body.Velocity(), engine::Vec3(0, 0, 0));
}

TEST(JoystickInput, WithNoReaderTheErrorLineIsWrittenAndTheDirectionIsZero) {
  testing_world::TestWorld world;
  // This world has no joystick, and the static must not point to one from another test.
  JoystickMovement::Instance = nullptr;
  auto& player = world.Engine().CreateObject("Player");
  EXPECT_EQ(hopfill::VaskUtility::VaskJoystickInput(player.Transform(), true), Vec2(0, 0));
  EXPECT_EQ(world.CountLog("JoystickMovement is not assigned in inspector in Joystick prefab!! "
                           "Please assign it"),
            1);
}

TEST(JoystickInput, TheCameraCacheFetchesAgainOnceItsCameraIsGone) {
  testing_world::TestWorld world;
  // The cache is static and can outlast a world, so even this first fetch must not return an
  // earlier test's camera.
  auto& first = world.Engine().CreateObject("First").AddComponent<engine::Camera>();
  EXPECT_EQ(hopfill::VaskUtility::Camera(), &first);
  auto& second = world.Engine().CreateObject("Second").AddComponent<engine::Camera>();
  EXPECT_EQ(hopfill::VaskUtility::Camera(), &first) << "cached while it lives";
  // The cached camera is destroyed while another lives, so the next call has to look again instead
  // of returning the dead one.
  world.Engine().DestroyImmediate(first.Object());
  EXPECT_EQ(hopfill::VaskUtility::Camera(), &second);
}

}  // namespace
