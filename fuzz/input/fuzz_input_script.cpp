// Feeds arbitrary bytes to the input script reader. Refusing them with InputScriptError is the
// reader's only allowed way to fail; any other exception, a crash or a sanitizer report is a
// fault. A script it accepts must keep the reader's promises (frames from 1, strictly increasing,
// sides and buttons in range), write out to a text that reads back to the same script, and apply
// to an input state without fault.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/input/input_script.hpp"

namespace {

bool SideOk(int side) { return side >= 1 && side <= engine::kMaxScriptScreenSide; }

bool ButtonsOk(const std::vector<int>& buttons) {
  for (int b : buttons) {
    if (b < 0 || b >= engine::kMouseButtons) return false;
  }
  return true;
}

bool Keeps(const engine::InputScript& s) {
  if (!SideOk(s.screenWidth) || !SideOk(s.screenHeight)) return false;
  std::int64_t last = 0;
  for (const engine::ScriptFrame& f : s.frames) {
    if (f.frame < 1 || f.frame <= last) return false;
    last = f.frame;
    if (f.screen && (!SideOk(f.screen->first) || !SideOk(f.screen->second))) return false;
    if (!ButtonsOk(f.mouseDown) || !ButtonsOk(f.mouseUp) || !ButtonsOk(f.mouseHeld)) return false;
  }
  return !s.endFrame || *s.endFrame >= last;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  engine::InputScript script;
  try {
    script = engine::ParseInputScript(text, "fuzz.json");
  } catch (const engine::InputScriptError&) {
    return 0;
  }
  if (!Keeps(script)) std::abort();
  if (!(engine::ParseInputScript(engine::InputScriptToJson(script), "again.json") == script)) {
    std::abort();
  }
  engine::InputState state;
  state.SetScreenSize(script.screenWidth, script.screenHeight);
  for (const engine::ScriptFrame& frame : script.frames) {
    state.BeginFrame();
    engine::ApplyScriptFrame(frame, state);
    if (state.ScreenWidth() < 1 || state.ScreenHeight() < 1) std::abort();
  }
  return 0;
}
