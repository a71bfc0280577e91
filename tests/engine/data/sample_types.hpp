#pragma once
// Two authored types that the registry and loader tests both register: an enum read by name and
// a record holding a list and that enum.
#include <cstdint>
#include <vector>

namespace io_test {

enum class Hue : std::int32_t { white = 0, black = 1, red = 2 };

struct Stage {
  std::vector<std::int32_t> steps;
  Hue hue = Hue::white;
};

}  // namespace io_test
