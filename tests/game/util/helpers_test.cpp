/*
 * Checks which world point lies under a canvas element: the main camera's ray through the element
 * is followed to the element's plane, and x and y are compared. Each table row builds its own
 * world, screen, camera and element, then asks again with the camera off. Where no such point
 * exists the answer is (0, 0). The camera stands off the origin at (2, -1), so that answer cannot
 * be mistaken for the middle of the screen.
 */
#include "game/util/helpers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/renderer.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "tests/common/test_world.hpp"

namespace {

using engine::Vec2;
using engine::Vec3;

// A portrait phone screen and its canvas, one element on it, and a camera at (2, -1, -10)
// looking along +z with a 60 degree view: at distance d the view is d tan 30 high either side of
// its centre and 9/16 of that wide.
TEST(CanvasElementWorldPosition, TheCamerasRayThroughTheElementMeetsTheElementsPlane) {
  // The element's plane is 10 from the camera, so these are about 5.77 and 3.25, and the top-right
  // corner lies near (5.25, 4.77).
  const float halfHigh = 10.0f * std::tan(glm::radians(30.0f));
  const float halfWide = halfHigh * 1080.0f / 1920.0f;
  struct Case {
    const char* what;
    Vec2 anchor;                 // anchors and pivot of the element
    int width = 1080, height = 1920;
    // With the plane at z = 5 the distance is 15 instead of 10, so a perspective view's offsets
    // from the centre grow by 1.5.
    float elementZ = 0;          // where its plane is
    Vec3 elementTurn{0.0f};      // Euler angles of its object, degrees
    Vec3 cameraTurn{0.0f};
    bool orthographic = false;
    Vec2 expected;
  } cases[] = {
      {"the middle of the screen", {0.5f, 0.5f}, 1080, 1920, 0, {}, {}, false, {2, -1}},
      {"the top-right corner", {1, 1}, 1080, 1920, 0, {}, {}, false,
       {2 + halfWide, -1 + halfHigh}},
      {"the corner on a screen half the size: the same place", {1, 1}, 540, 960, 0, {}, {},
       false, {2 + halfWide, -1 + halfHigh}},
      {"the bottom-left corner, the plane 5 further", {0, 0}, 1080, 1920, 5, {}, {}, false,
       {2 - 1.5f * halfWide, -1 - 1.5f * halfHigh}},
      {"an orthographic camera, 5 high either side", {1, 1}, 1080, 1920, 0, {}, {}, true,
       {2 + 5.0f * 1080 / 1920, 4}},
      {"the camera turned away: the plane is behind it", {0.5f, 0.5f}, 1080, 1920, 0, {},
       {0, 180, 0}, false, {0, 0}},
      {"the element turned edge-on: the ray runs along its plane", {0.5f, 0.5f}, 1080, 1920, 0,
       {0, 90, 0}, {}, false, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_world::TestWorld world;
    engine::Engine& e = world.Engine();
    e.Input().SetScreenSize(c.width, c.height);
    auto& cameraObject = e.CreateObject("Main Camera");
    cameraObject.Transform().SetPosition({2, -1, -10});
    cameraObject.Transform().SetEulerAngles(c.cameraTurn);
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    camera.orthographic = c.orthographic;
    auto& canvas = e.CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    auto& element = e.CreateObject("Element", &canvas.Transform());
    element.Transform().SetPosition({0, 0, c.elementZ});
    element.Transform().SetEulerAngles(c.elementTurn);
    auto& rect = element.AddComponent<engine::RectTransform>();
    // Giving both anchors and the pivot the same value pins that point of the element to the same
    // point of the canvas. The 100 by 100 size then cannot shift the measured point: (1, 1) is
    // exactly the screen's corner.
    rect.SetAnchorMin(c.anchor);
    rect.SetAnchorMax(c.anchor);
    rect.SetPivot(c.anchor);
    rect.SetSizeDelta({100, 100});

    const Vec2 at = hopfill::Helpers::GetWorldPositionOfCanvasElement(rect);
    EXPECT_NEAR(at.x, c.expected.x, 1e-3f);
    EXPECT_NEAR(at.y, c.expected.y, 1e-3f);

    // Everything else stays in place, so a row that just gave a non-zero point now gives zero only
    // for want of a camera.
    camera.SetEnabled(false);
    EXPECT_EQ(hopfill::Helpers::GetWorldPositionOfCanvasElement(rect), Vec2(0.0f))
        << "no main camera, no point";
  }
}

}  // namespace
