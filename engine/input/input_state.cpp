/*
 * Keeps the input state of one frame and answers queries about it. BeginFrame clears what lasts a
 * single frame, then an input source reports events through the Press, Release and Set methods,
 * and then the getters are read. Keys and mouse buttons each have a held flag that carries over
 * and down and up flags for changes within the frame. ResolvePrimaryTouch drives the mouse from
 * one finger, so touches can be read as mouse input. The Input functions at the end forward to the
 * current engine's state.
 */
#include "engine/input/input_state.hpp"

#include <algorithm>
#include <cctype>

#include "engine/core/engine.hpp"

namespace engine {
namespace {

// The position in this table is the Key value, so the order must match the enum. The assert below
// checks only the count, not the order.
constexpr std::string_view kKeyNames[] = {
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r",
    "s", "t", "u", "v", "w", "x", "y", "z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "space", "return", "escape", "tab", "backspace", "left shift", "right shift", "left ctrl",
    "right ctrl", "up", "down", "left", "right", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8",
    "f9", "f10", "f11", "f12"};
static_assert(std::size(kKeyNames) == static_cast<std::size_t>(Key::Count),
              "Every key needs a name");

// Indexed by TouchPhase, so it must keep the order of that enum.
constexpr std::string_view kPhaseNames[] = {"began", "moved", "stationary", "ended", "canceled"};

}  // namespace

std::optional<Key> KeyFromName(std::string_view name) {
  std::string lower(name);
  // Makes the lookup ignore case: "Left Shift" finds "left shift". The parameter is unsigned char
  // because tolower is undefined for negative values.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  for (std::size_t i = 0; i < std::size(kKeyNames); ++i) {
    if (kKeyNames[i] == lower) return static_cast<Key>(i);
  }
  return std::nullopt;
}

std::string_view KeyName(Key key) {
  const auto i = static_cast<std::size_t>(key);
  return i < std::size(kKeyNames) ? kKeyNames[i] : "unknown";
}

// Unlike key names, phases must match exactly: "Began" is not found.
std::optional<TouchPhase> TouchPhaseFromName(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kPhaseNames); ++i) {
    if (kPhaseNames[i] == name) return static_cast<TouchPhase>(i);
  }
  return std::nullopt;
}

std::string_view TouchPhaseName(TouchPhase phase) {
  return kPhaseNames[static_cast<std::size_t>(phase)];
}

void InputState::BeginFrame() {
  down_.fill(false);
  up_.fill(false);
  mouseDown_.fill(false);
  mouseUp_.fill(false);
  mouseX_ = 0;
  touchResolved_ = false;
  // Must come before the loop below, which would turn an ended touch into a stationary one that
  // stays forever. Ended touches are therefore visible for the one frame that reported them.
  std::erase_if(touches_, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = Vec2(0.0f);
  }
}

// Marks the key as down only when it was not held, so a repeated press within a hold is not a new
// one. A press and release in one frame leave down and up both set and held false.
void InputState::PressKey(Key k) {
  if (!held_[Index(k)]) down_[Index(k)] = true;
  held_[Index(k)] = true;
}

void InputState::ReleaseKey(Key k) {
  if (held_[Index(k)]) up_[Index(k)] = true;
  held_[Index(k)] = false;
}

void InputState::PressMouse(int b) {
  if (!ValidButton(b)) return;
  if (!mouseHeld_[b]) mouseDown_[b] = true;
  mouseHeld_[b] = true;
}

void InputState::ReleaseMouse(int b) {
  if (!ValidButton(b)) return;
  if (mouseHeld_[b]) mouseUp_[b] = true;
  mouseHeld_[b] = false;
}

void InputState::SetMousePosition(const Vec2& p) { mouse_ = p; }

// Keeps one entry per finger: an update replaces it in place, so its index stays the same, and a
// new finger goes to the end.
void InputState::SetTouch(const Touch& t) {
  for (Touch& existing : touches_) {
    if (existing.fingerId == t.fingerId) {
      existing = t;
      return;
    }
  }
  touches_.push_back(t);
}

void InputState::ResolvePrimaryTouch() {
  // Does its work once per frame, until BeginFrame clears the flag, so the frame's touches must be
  // set before the first call.
  if (touchResolved_) return;
  touchResolved_ = true;
  const auto ending = [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  };
  if (primaryFinger_ >= 0) {
    const auto it = std::find_if(touches_.begin(), touches_.end(),
                                 [this](const Touch& t) { return t.fingerId == primaryFinger_; });
    // A stationary finger leaves the mouse position alone. A lifted one still moves it, so the
    // button goes up where the finger left.
    if (it != touches_.end() && it->phase != TouchPhase::Stationary) mouse_ = it->position;
    if (it != touches_.end() && !ending(*it)) return;
    // Lifted (or gone without an end: let go all the same). A finger that lands in this same
    // frame is the next swipe of a quick hand, so it may take over below: the button then goes
    // up and down again within the frame.
    ReleaseMouse(0);
    primaryFinger_ = -1;
  }
  // A finger held from an earlier frame that is not the primary one landed while another was
  // down; until it lifts, no new finger becomes the mouse.
  const bool othersDown = std::any_of(touches_.begin(), touches_.end(), [](const Touch& t) {
    // Fingers that began in this frame do not count. If finger 1 is the mouse, finger 2 rests, and
    // finger 1 lifts as finger 3 lands, finger 2 is stationary and keeps 3 from taking over.
    return t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary;
  });
  if (othersDown) return;
  for (const Touch& t : touches_) {
    if (t.phase != TouchPhase::Began) continue;
    primaryFinger_ = t.fingerId;
    mouse_ = t.position;
    PressMouse(0);
    return;
  }
}

float InputState::GetAxis(std::string_view name) const {
  return name == "Mouse X" ? mouseX_ : 0.0f;
}

// The reference points into the touch list, which SetTouch may grow and BeginFrame shrinks, so use
// it before either runs again.
const Touch& InputState::GetTouch(int index) const {
  HOPFILL_ASSERT(index >= 0 && index < TouchCount(), "GetTouch() index is out of range");
  return touches_[static_cast<std::size_t>(index)];
}

bool Input::GetKeyDown(Key k) { return Engine::Current().Input().GetKeyDown(k); }
bool Input::GetKeyUp(Key k) { return Engine::Current().Input().GetKeyUp(k); }
bool Input::GetKey(Key k) { return Engine::Current().Input().GetKey(k); }
bool Input::GetMouseButtonDown(int b) { return Engine::Current().Input().GetMouseButtonDown(b); }
bool Input::GetMouseButtonUp(int b) { return Engine::Current().Input().GetMouseButtonUp(b); }
bool Input::GetMouseButton(int b) { return Engine::Current().Input().GetMouseButton(b); }
Vec2 Input::MousePosition() { return Engine::Current().Input().MousePosition(); }
float Input::GetAxis(std::string_view name) { return Engine::Current().Input().GetAxis(name); }
int Input::TouchCount() { return Engine::Current().Input().TouchCount(); }
const Touch& Input::GetTouch(int index) { return Engine::Current().Input().GetTouch(index); }
int Input::ScreenWidth() { return Engine::Current().Input().ScreenWidth(); }
int Input::ScreenHeight() { return Engine::Current().Input().ScreenHeight(); }

}  // namespace engine
