#pragma once
// An input source that a test writes for the coming frame: `next` is applied when the frame takes
// its input, then nothing until the test sets it again.
#include <cstdint>
#include <functional>

#include "engine/input/input_state.hpp"

namespace testing_world {

class NextFrameInput : public engine::InputSource {
 public:
  std::function<void(engine::InputState&)> next;
  bool Poll(std::int64_t, engine::InputState& s) override {
    if (next) next(s);
    next = nullptr;
    return true;
  }
};

}  // namespace testing_world
