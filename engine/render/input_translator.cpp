/*
 * Feeds SDL events into the frame's input state, converting key codes, buttons and coordinates on
 * the way. The order each frame is StartFrame first, then Apply for each event. What would hide a
 * press made in the same frame is not written at once but kept in the finger list, the deferred
 * ends or the mouse travel, and the next StartFrame delivers it. The translator also remembers
 * which keys and fingers are down, so that CancelAll can let go of them when focus is lost.
 */
#include "engine/render/input_translator.hpp"

#include <algorithm>

namespace engine::render {

std::optional<Key> KeyFromSdl(SDL_Keycode code) {
  // The three ranges are mapped by offset, so SDLK_c becomes Key::A + 2. This needs the letters,
  // digits and function keys of Key to stay consecutive and in this order.
  if (code >= SDLK_a && code <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
  if (code >= SDLK_0 && code <= SDLK_9) {
    return static_cast<Key>(static_cast<int>(Key::Alpha0) + (code - SDLK_0));
  }
  if (code >= SDLK_F1 && code <= SDLK_F12) {
    return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
  }
  switch (code) {
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN: case SDLK_KP_ENTER: return Key::Return;
    case SDLK_ESCAPE: case SDLK_AC_BACK: return Key::Escape;  // a phone's back button escapes
    case SDLK_TAB: return Key::Tab;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftControl;
    case SDLK_RCTRL: return Key::RightControl;
    case SDLK_UP: return Key::UpArrow;
    case SDLK_DOWN: return Key::DownArrow;
    case SDLK_LEFT: return Key::LeftArrow;
    case SDLK_RIGHT: return Key::RightArrow;
    default: return std::nullopt;
  }
}

// Sizes are held at 1 or more, so a window reported as 0 wide cannot cause a division by zero in
// PointToScreen.
void InputTranslator::SetSizes(int windowWidth, int windowHeight, int drawableWidth,
                               int drawableHeight) {
  windowWidth_ = std::max(1, windowWidth);
  windowHeight_ = std::max(1, windowHeight);
  drawableWidth_ = std::max(1, drawableWidth);
  drawableHeight_ = std::max(1, drawableHeight);
}

// With an 800 x 600 window on a 1600 x 1200 drawable, the point (100, 50) becomes (200, 1200 -
// 100) = (200, 1100).
Vec2 InputTranslator::PointToScreen(float x, float y) const {
  const float sx = static_cast<float>(drawableWidth_) / static_cast<float>(windowWidth_);
  const float sy = static_cast<float>(drawableHeight_) / static_cast<float>(windowHeight_);
  return {x * sx, static_cast<float>(drawableHeight_) - y * sy};
}

// Finger positions arrive as fractions of the window counted from the top, so y = 0.25 on a 1200
// pixel drawable becomes 900.
Vec2 InputTranslator::NormalizedToScreen(float x, float y) const {
  return {x * static_cast<float>(drawableWidth_), (1.0f - y) * static_cast<float>(drawableHeight_)};
}

const Touch* InputTranslator::TouchOf(int id, const InputState& state) {
  for (const Touch& t : state.Touches()) {
    if (t.fingerId == id) return &t;
  }
  return nullptr;
}

InputTranslator::Finger* InputTranslator::FindFinger(SDL_FingerID sdlId) {
  for (Finger& f : fingers_) {
    if (f.sdlId == sdlId) return &f;
  }
  return nullptr;
}

// An id is taken while its finger is down, while its end waits for the next frame, and while its
// end is in the current one. If fingers 0 and 1 are down and 0 lifts, a finger landing in that
// same frame gets 2; from the next frame on, 0 is free again.
int InputTranslator::FreeFingerId() const {
  for (int id = 0;; ++id) {
    const bool used = std::any_of(fingers_.begin(), fingers_.end(),
                                  [id](const Finger& f) { return f.id == id; }) ||
                      std::any_of(deferredEnds_.begin(), deferredEnds_.end(),
                                  [id](const Touch& t) { return t.fingerId == id; }) ||
                      std::find(endingIds_.begin(), endingIds_.end(), id) != endingIds_.end();
    if (!used) return id;
  }
}

void InputTranslator::StartFrame(InputState& state) {
  state.SetScreenSize(drawableWidth_, drawableHeight_);
  // Cleared before the deferred ends are delivered below, because those put their own ids back for
  // this frame.
  endingIds_.clear();
  if (mouseTravelled_) state.SetMousePosition(mouseTravelledTo_);
  mouseTravelled_ = false;
  // From here on mouse motion is applied directly again, until the left button goes down once
  // more.
  mousePressedNow_ = false;
  for (Finger& f : fingers_) {
    if (!f.travelled) continue;
    // The position is still the landing point here, so the delta covers all the travel held back;
    // only then does the position catch up.
    state.SetTouch({f.id, TouchPhase::Moved, f.travelledTo, f.travelledTo - f.position});
    f.position = f.travelledTo;
    f.travelled = false;
  }
  // These fingers left fingers_ when they lifted, so none of them also gets a move from the loop
  // above.
  for (const Touch& t : deferredEnds_) {
    state.SetTouch(t);
    endingIds_.push_back(t.fingerId);
  }
  deferredEnds_.clear();
}

// Ends everything held down. As the finger list is emptied, later motion or up events for those
// fingers find no match and are ignored, and their ids stay reserved until the next StartFrame.
void InputTranslator::CancelAll(InputState& state) {
  for (const Finger& f : fingers_) {
    state.SetTouch({f.id, TouchPhase::Canceled, f.position, Vec2(0.0f)});
    endingIds_.push_back(f.id);
  }
  fingers_.clear();
  for (Key k : heldKeys_) state.ReleaseKey(k);
  heldKeys_.clear();
  for (int b = 0; b < kMouseButtons; ++b) state.ReleaseMouse(b);
}

// Must list the same events that Apply handles: one added there but not here would not be reported
// as input.
bool InputTranslator::IsInputEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN: case SDL_KEYUP:
    case SDL_MOUSEMOTION: case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP:
    case SDL_FINGERDOWN: case SDL_FINGERUP: case SDL_FINGERMOTION:
    case SDL_APP_WILLENTERBACKGROUND:
      return true;
    case SDL_WINDOWEVENT:
      return e.window.event == SDL_WINDOWEVENT_FOCUS_LOST;
    default:
      return false;
  }
}

namespace {

// SDL numbers the middle button before the right one, while the engine has right as 1 and middle
// as 2. Other buttons give -1, which Apply drops.
int EngineButton(std::uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

}  // namespace

void InputTranslator::Apply(const SDL_Event& e, InputState& state) {
  switch (e.type) {
    case SDL_KEYDOWN: {
      if (e.key.repeat) return;  // a held key is already held
      const auto k = KeyFromSdl(e.key.keysym.sym);
      if (!k) return;
      state.PressKey(*k);
      // Two SDL keys can share one engine key, as Return and keypad Enter do, so the list is
      // checked to hold each key once.
      if (std::find(heldKeys_.begin(), heldKeys_.end(), *k) == heldKeys_.end()) {
        heldKeys_.push_back(*k);
      }
      return;
    }
    case SDL_KEYUP: {
      const auto k = KeyFromSdl(e.key.keysym.sym);
      if (!k) return;
      state.ReleaseKey(*k);
      std::erase(heldKeys_, *k);
      return;
    }
    case SDL_MOUSEMOTION: {
      // SDL's copy of a finger: the input state already makes the first touch the mouse.
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      const Vec2 p = PointToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      if (mousePressedNow_) {
        // As for a finger: the press is seen where it was made, the travel in the next frame.
        mouseTravelledTo_ = p;
        mouseTravelled_ = true;
      } else {
        state.SetMousePosition(p);
      }
      const float sx = static_cast<float>(drawableWidth_) / static_cast<float>(windowWidth_);
      // Relative motion is added even when the position is held back. With a drawable twice the
      // window's width and the default factor, 10 points give 10 * 2 * 0.1 = 2 units.
      state.AddMouseX(static_cast<float>(e.motion.xrel) * sx * mouseXPerPixel_);
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return;
      const int b = EngineButton(e.button.button);
      if (b < 0) return;
      state.SetMousePosition(PointToScreen(static_cast<float>(e.button.x),
                                           static_cast<float>(e.button.y)));
      // The button event brings its own position, so older travel is dropped; otherwise the next
      // StartFrame would move the pointer back to it.
      mouseTravelled_ = false;
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        state.PressMouse(b);
        // Or-ed with the old value, so a right press later in the frame does not cancel the hold
        // set by a left one.
        mousePressedNow_ = mousePressedNow_ || b == 0;
      } else {
        state.ReleaseMouse(b);
      }
      return;
    }
    case SDL_FINGERDOWN: {
      if (FindFinger(e.tfinger.fingerId)) return;  // a repeated down changes nothing
      const Vec2 p = NormalizedToScreen(e.tfinger.x, e.tfinger.y);
      const int id = FreeFingerId();
      fingers_.push_back({e.tfinger.fingerId, id, p, p});
      state.SetTouch({id, TouchPhase::Began, p, Vec2(0.0f)});
      return;
    }
    case SDL_FINGERMOTION: {
      Finger* f = FindFinger(e.tfinger.fingerId);
      if (!f) return;
      const Vec2 p = NormalizedToScreen(e.tfinger.x, e.tfinger.y);
      const Touch* now = TouchOf(f->id, state);
      // Writing Moved now would replace the Began that this frame has yet to show. Further moves
      // in the frame only overwrite travelledTo.
      if (now && now->phase == TouchPhase::Began) {
        // The press stays where it landed; the next frame moves it here.
        f->travelledTo = p;
        f->travelled = true;
        return;
      }
      // Several moves in one frame add up.
      const Vec2 delta = p - f->position + (now ? now->deltaPosition : Vec2(0.0f));
      // Updated after the delta is taken from the old position. Moves from 100 to 110 and then 125
      // in one frame give 10, then 15 + 10 = 25.
      f->position = p;
      state.SetTouch({f->id, TouchPhase::Moved, p, delta});
      return;
    }
    case SDL_FINGERUP: {
      Finger* f = FindFinger(e.tfinger.fingerId);
      if (!f) return;
      const Vec2 p = NormalizedToScreen(e.tfinger.x, e.tfinger.y);
      // The id is copied because f points into fingers_ and is no longer valid after the erase
      // below.
      const int id = f->id;
      const Touch* now = TouchOf(id, state);
      // From where the frame's input shows it, so the whole travel is in the end's delta.
      const Vec2 delta = p - f->position + (now ? now->deltaPosition : Vec2(0.0f));
      const bool beganNow = now && now->phase == TouchPhase::Began;
      std::erase_if(fingers_, [&](const Finger& x) { return x.sdlId == e.tfinger.fingerId; });
      // A finger that landed at 100, moved to 150 and lifted at 180 in one frame ends in the next
      // with a delta of 80; the move to 150 is never sent by itself.
      if (beganNow) {
        deferredEnds_.push_back({id, TouchPhase::Ended, p, delta});
      } else {
        state.SetTouch({id, TouchPhase::Ended, p, delta});
        endingIds_.push_back(id);
      }
      return;
    }
    case SDL_APP_WILLENTERBACKGROUND:
      CancelAll(state);
      return;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) CancelAll(state);
      return;
    default:
      return;
  }
}

}  // namespace engine::render
