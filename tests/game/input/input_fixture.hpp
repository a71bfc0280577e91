#pragma once
// A test world whose next frame's input the test writes: mouse, axis and touches.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/input/input_state.hpp"
#include "tests/common/next_frame_input.hpp"
#include "tests/common/test_world.hpp"

namespace input_testing {

class InputTest : public ::testing::Test {
 protected:
  InputTest() {
    auto source = std::make_unique<testing_world::NextFrameInput>();
    input_ = source.get();
    engine().SetInputSource(std::move(source));
  }
  engine::Engine& engine() { return world_.Engine(); }

  /// One frame with the mouse at `at`; press 1 goes down, -1 goes up, 0 as it was. `xAxis` is
  /// the frame's "Mouse X".
  void Mouse(engine::Vec2 at, int press = 0, float xAxis = 0) {
    input_->next = [=](engine::InputState& s) {
      s.SetMousePosition(at);
      if (press > 0) s.PressMouse(0);
      if (press < 0) s.ReleaseMouse(0);
      if (xAxis != 0) s.AddMouseX(xAxis);
    };
    world_.Step();
  }
  void Touch(engine::TouchPhase phase, engine::Vec2 at) {
    input_->next = [=](engine::InputState& s) { s.SetTouch({0, phase, at, engine::Vec2(0.0f)}); };
    world_.Step();
  }
  /// A whole swipe of `dx` pixels: press, move past the threshold, release.
  void SwipeX(float dx) {
    Mouse({500, 500}, 1);
    Mouse({500 + dx, 500});
    Mouse({500 + dx, 500}, -1);
  }

  testing_world::TestWorld world_;
  testing_world::NextFrameInput* input_ = nullptr;
};

}  // namespace input_testing
