/*
 * Checks ray distances to boxes and spheres, then how mouse and touch input reach colliders in a
 * 3D scene. The first test calls the intersection functions directly. The PointerOn3D fixture
 * scripts one frame of input at a time: Mouse() stores a function in the input source and steps
 * the world, the pointer events reach the Clickable components, and these write to log_. TakeLog()
 * hands that log over and empties it, so an expectation covers just the events since the previous
 * call.
 */
#include "engine/physics/raycast.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/renderer.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/physics.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "tests/common/next_frame_input.hpp"
#include "tests/common/test_world.hpp"

namespace {

using engine::Vec2;
using engine::Vec3;

TEST(Raycast, RaysMeetBoxesAndSpheres) {
  const engine::Ray ahead{{0, 0, -5}, {0, 0, 1}};
  struct Case {
    const char* what;
    engine::Ray ray;
    bool sphere;
    // Empty when the ray must miss; 0 when it starts inside the shape.
    std::optional<float> distance;
  } cases[] = {
      {"box straight ahead", ahead, false, 4.5f},
      {"sphere straight ahead", ahead, true, 4.5f},
      {"box behind the ray", {{0, 0, 5}, {0, 0, 1}}, false, std::nullopt},
      {"sphere behind the ray", {{0, 0, 5}, {0, 0, 1}}, true, std::nullopt},
      {"beside the box, parallel", {{0.6f, 0, -5}, {0, 0, 1}}, false, std::nullopt},
      {"the box's corner region misses the sphere",
       {{0.45f, 0.45f, -5}, {0, 0, 1}},
       true,
       std::nullopt},
      {"starting inside", {{0, 0, 0}, {1, 0, 0}}, false, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto t = c.sphere ? engine::IntersectSphere(c.ray, Vec3(0.0f), 0.5f)
                            : engine::IntersectBox(c.ray, Vec3(-0.5f), Vec3(0.5f));
    // Ends the test on a mismatch, so the comparison below never reads an empty expected distance.
    ASSERT_EQ(t.has_value(), c.distance.has_value());
    if (t) {
      EXPECT_NEAR(*t, *c.distance, 1e-5f);
    }
  }
}

// Records the pointer events its object receives as "name:event". The log belongs to the fixture
// and must be set before the first event, as the handlers use it unchecked.
class Clickable : public engine::Component {
 public:
  std::vector<std::string>* log = nullptr;
  void OnPointerDown(const engine::PointerEvent&) override {
    log->push_back(Object().Name() + ":down");
  }
  void OnPointerUp(const engine::PointerEvent&) override {
    log->push_back(Object().Name() + ":up");
  }
  void OnPointerClick(const engine::PointerEvent&) override {
    log->push_back(Object().Name() + ":click");
  }
};

/// A 200 x 200 screen seen by a camera at z = -10 looking along +z (perspective, 60 degrees).
class PointerOn3D : public ::testing::Test {
 protected:
  void SetUp() override {
    auto source = std::make_unique<testing_world::NextFrameInput>();
    // The plain pointer is taken before the move, since the engine owns the source afterwards and
    // the tests still have to set its next function.
    input_ = source.get();
    e().SetInputSource(std::move(source));
    e().Input().SetScreenSize(200, 200);
    auto& cam = e().CreateObject("Main Camera");
    cam.Transform().SetPosition({0, 0, -10});
    camera_ = &cam.AddComponent<engine::Camera>();
  }
  engine::Engine& e() { return world_.Engine(); }
  // With listen false the object gets a collider but no Clickable, which lets a test see where an
  // unheard press goes.
  engine::SceneObject& Box(const std::string& name, Vec3 at, bool listen = true,
                           engine::SceneObject* parent = nullptr) {
    auto& o = e().CreateObject(name, parent ? &parent->Transform() : nullptr);
    o.Transform().SetPosition(at);
    o.AddComponent<engine::BoxCollider>();
    if (listen) o.AddComponent<Clickable>().log = &log_;
    return o;
  }
  // A press of 0 only moves the pointer. For 2 the press is applied before the release, so both
  // fall into the same frame in that order.
  void Mouse(Vec2 at, int press) {  // 1 down, -1 up, 2 down and up in the frame
    input_->next = [at, press](engine::InputState& s) {
      s.SetMousePosition(at);
      if (press == 1 || press == 2) s.PressMouse(0);
      if (press == -1 || press == 2) s.ReleaseMouse(0);
    };
    world_.Step();
  }
  std::vector<std::string> TakeLog() { return std::exchange(log_, {}); }

  testing_world::TestWorld world_;
  testing_world::NextFrameInput* input_ = nullptr;
  engine::Camera* camera_ = nullptr;
  std::vector<std::string> log_;
};

using Log = std::vector<std::string>;

TEST_F(PointerOn3D, APressGoesToTheNearestColliderUnderThePointer) {
  // The far box is created first, so taking the first collider found instead of the nearest would
  // fail here.
  Box("far", {0, 0, 3});
  auto& nearBox = Box("near", {0, 0, 0});
  Box("right", {3, 0, 0});
  const auto* raycaster = e().FindExtension<engine::PointerRaycaster>();
  ASSERT_NE(raycaster, nullptr);  // made by the first collider
  EXPECT_EQ(raycaster->HitTest({100, 100}), &nearBox);
  EXPECT_EQ(raycaster->HitTest({10, 190}), nullptr);
  Mouse({100, 100}, 1);
  EXPECT_EQ(TakeLog(), (Log{"near:down"}));
  Mouse({100, 100}, -1);
  EXPECT_EQ(TakeLog(), (Log{"near:up", "near:click"}));
  // The right box is 3 units right of the centre at 10 units: x = 100 + 100 * 0.3 / tan(30°).
  const float x = 100 + 100 * 0.3f / std::tan(glm::radians(30.0f));
  Mouse({x, 100}, 2);
  EXPECT_EQ(TakeLog(), (Log{"right:down", "right:up", "right:click"}));
  Mouse({10, 190}, 2);  // nothing there
  EXPECT_EQ(TakeLog(), Log{});
}

TEST_F(PointerOn3D, AReleaseAwayFromTheObjectIsNoClick) {
  Box("box", {0, 0, 0});
  Mouse({100, 100}, 1);
  // Moves off the box with the button still held. The later release is still reported to the
  // pressed box, but without a click.
  Mouse({10, 10}, 0);
  Mouse({10, 10}, -1);
  EXPECT_EQ(TakeLog(), (Log{"box:down", "box:up"}));
}

TEST_F(PointerOn3D, TheFirstTouchPressesLikeTheMouse) {
  Box("box", {0, 0, 0});
  input_->next = [](engine::InputState& s) {
    s.SetTouch({0, engine::TouchPhase::Began, {100, 100}, Vec2(0.0f)});
  };
  world_.Step();
  EXPECT_EQ(TakeLog(), (Log{"box:down"}));
  input_->next = [](engine::InputState& s) {
    // One pixel from where the touch began is still over the same box, so the release counts as a
    // click.
    s.SetTouch({0, engine::TouchPhase::Ended, {101, 100}, Vec2(1, 0)});
  };
  world_.Step();
  EXPECT_EQ(TakeLog(), (Log{"box:up", "box:click"}));
}

TEST_F(PointerOn3D, TheUiAndSwitchedOffCollidersTakeNothingFromTheScene) {
  auto& box = Box("box", {0, 0, 0});
  // A collider without a listener passes the press to its parent's components.
  auto& holder = e().CreateObject("holder");
  holder.AddComponent<Clickable>().log = &log_;
  Box("child", {3, 0, 0}, false, &holder);

  auto& canvasObject = e().CreateObject("Canvas");
  // Without scaling, the panel's 50 x 50 are screen pixels: it covers 75 to 125 on both axes and
  // so hides the box at (100, 100).
  canvasObject.AddComponent<engine::Canvas>().scaleWithScreenSize = false;
  auto& panel = e().CreateObject("panel", &canvasObject.Transform());
  auto& rect = panel.AddComponent<engine::RectTransform>();
  rect.SetSizeDelta({50, 50});  // over the centre of the screen
  auto& image = panel.AddComponent<engine::Image>();
  Mouse({100, 100}, 2);
  EXPECT_EQ(TakeLog(), Log{});
  image.SetRaycastTarget(false);  // an image the pointer cannot hit lets the press through
  Mouse({100, 100}, 2);
  EXPECT_EQ(TakeLog(), (Log{"box:down", "box:up", "box:click"}));
  box.GetComponent<engine::BoxCollider>()->SetEnabled(false);
  Mouse({100, 100}, 2);
  EXPECT_EQ(TakeLog(), Log{});
  // About 152 again, beside the panel and over the child, whose press must be logged under the
  // holder's name.
  const float x = 100 + 100 * 0.3f / std::tan(glm::radians(30.0f));
  Mouse({x, 100}, 2);
  EXPECT_EQ(TakeLog(), (Log{"holder:down", "holder:up", "holder:click"}));
}

}  // namespace
