#include "engine/input/input_recorder.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/io/paths.hpp"

namespace engine {
namespace {

/// One key's or button's flags as script events: it lands in the down list, the up list, or both
/// (went down and up within the frame), and then in the held list if it ended the frame held.
template <typename Id>
void Changes(Id id, bool wentDown, bool wentUp, bool held, std::vector<Id>& downs,
             std::vector<Id>& ups, std::vector<Id>& helds) {
  if (wentDown) downs.push_back(id);
  if (wentUp) ups.push_back(id);
  if (wentDown && wentUp && held) helds.push_back(id);
}

const Touch* FindTouch(const InputState& state, int id) {
  for (const Touch& t : state.Touches()) {
    if (t.fingerId == id) return &t;
  }
  return nullptr;
}

}  // namespace

InputRecorder::InputRecorder(std::unique_ptr<InputSource> inner) : inner_(std::move(inner)) {}

bool InputRecorder::Poll(std::int64_t frame, InputState& state) {
  const InputState before = state;
  const bool keepGoing = inner_ ? inner_->Poll(frame, state) : true;

  if (frame < 1 || (script_.endFrame && frame <= *script_.endFrame)) {
    Log::Error("Input recorder: frame {} comes after frame {} was recorded; its input is not kept",
               frame, script_.endFrame.value_or(0));
    return keepGoing;
  }

  ScriptFrame f;
  f.frame = frame;
  // The first frame's step is the script's; a frame that took another step says so.
  if (nextTimeStep_) {
    if (!started_) script_.timeStep = nextTimeStep_;
    if (script_.timeStep != nextTimeStep_) f.timeStep = nextTimeStep_;
    nextTimeStep_.reset();
  }
  if (!started_) {
    script_.screenWidth = state.ScreenWidth();
    script_.screenHeight = state.ScreenHeight();
    started_ = true;
  } else if (state.ScreenWidth() != before.ScreenWidth() ||
             state.ScreenHeight() != before.ScreenHeight()) {
    f.screen = std::make_pair(state.ScreenWidth(), state.ScreenHeight());
  }

  for (std::size_t i = 0; i < static_cast<std::size_t>(Key::Count); ++i) {
    const Key k = static_cast<Key>(i);
    Changes(k, state.GetKeyDown(k), state.GetKeyUp(k), state.GetKey(k), f.keysDown, f.keysUp,
            f.keysHeld);
  }
  if (state.MousePosition() != before.MousePosition()) f.mousePosition = state.MousePosition();
  for (int b = 0; b < kMouseButtons; ++b) {
    Changes(b, state.GetMouseButtonDown(b), state.GetMouseButtonUp(b), state.GetMouseButton(b),
            f.mouseDown, f.mouseUp, f.mouseHeld);
  }
  f.mouseX = state.GetAxis("Mouse X") - before.GetAxis("Mouse X");

  for (const Touch& t : state.Touches()) {
    const Touch* old = FindTouch(before, t.fingerId);
    if (old && old->phase == t.phase && old->position == t.position &&
        old->deltaPosition == t.deltaPosition) {
      continue;  // untouched this frame
    }
    ScriptTouch e;
    e.id = t.fingerId;
    e.phase = t.phase;
    e.position = t.position;
    // The player works the delta out from the last position when the file gives none.
    const Vec2 implied = old ? t.position - old->position : Vec2(0.0f);
    if (t.deltaPosition != implied) e.delta = t.deltaPosition;
    f.touches.push_back(e);
  }

  script_.endFrame = frame;
  if (!f.Empty()) script_.frames.push_back(std::move(f));
  return keepGoing;
}

bool InputRecorder::Save(const std::string& path) const {
  std::string error;
  if (!WriteFileAtomically(path, ToJson(), error)) {
    Log::Error("Cannot save the input recording: {}", error);
    return false;
  }
  return true;
}

}  // namespace engine
