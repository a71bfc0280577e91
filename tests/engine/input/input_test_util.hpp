#pragma once
// Helpers for the input tests: the whole readable state of a frame as text (floats in hex, so two
// states print the same only when they are bit for bit equal), and running a source.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/input/input_state.hpp"

namespace input_test {

inline std::string Describe(const engine::InputState& s) {
  std::string out = fmt::format("screen {}x{}; held", s.ScreenWidth(), s.ScreenHeight());
  std::string down, up;
  for (int i = 0; i < static_cast<int>(engine::Key::Count); ++i) {
    const auto k = static_cast<engine::Key>(i);
    if (s.GetKey(k)) out += fmt::format(" {}", engine::KeyName(k));
    if (s.GetKeyDown(k)) down += fmt::format(" {}", engine::KeyName(k));
    if (s.GetKeyUp(k)) up += fmt::format(" {}", engine::KeyName(k));
  }
  out += "; down" + down + "; up" + up + "; buttons";
  for (int b = -1; b <= engine::kMouseButtons; ++b) {
    out += fmt::format(" {}:{}{}{}", b, int(s.GetMouseButton(b)), int(s.GetMouseButtonDown(b)),
                       int(s.GetMouseButtonUp(b)));
  }
  out += fmt::format("; mouse {:a},{:a} axis {:a}", s.MousePosition().x, s.MousePosition().y,
                     s.GetAxis("Mouse X"));
  for (const engine::Touch& t : s.Touches()) {
    out += fmt::format("; touch {} {} {:a},{:a} d {:a},{:a}", t.fingerId,
                       engine::TouchPhaseName(t.phase), t.position.x, t.position.y,
                       t.deltaPosition.x, t.deltaPosition.y);
  }
  return out;
}

/// Runs `frames` frames the way the engine does (BeginFrame, then Poll) and describes each.
inline std::vector<std::string> Run(engine::InputSource& source, int frames) {
  engine::InputState state;
  std::vector<std::string> out;
  for (int f = 1; f <= frames; ++f) {
    state.BeginFrame();
    source.Poll(f, state);
    out.push_back(Describe(state));
  }
  return out;
}

}  // namespace input_test
