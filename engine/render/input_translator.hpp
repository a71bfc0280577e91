#pragma once
// Turns SDL events into a frame's engine::InputState. Kept apart from the window so that the
// mapping can be driven with made-up events, without a display.
//
// Coordinates: SDL counts from the top-left in window points; the input state counts screen
// pixels from the bottom-left, so y is flipped and points are scaled to drawable pixels.
// Touches get small finger ids (0, 1, ... lowest free first), as phones number them, and pass
// through the five phases: Began in the frame the finger went down, Moved in a frame it moved,
// Stationary otherwise (InputState::BeginFrame does that), Ended in the frame it lifted, and
// Canceled when the window loses focus or the app goes to the background while it is down.
// A finger is Began where it landed, however far it moved before its frame took its input: the
// travel of that first frame comes as a move in the next one (or with its end), so a quick flick
// is seen from its start; the mouse likewise stays where its left button went down until the
// next frame. A finger that goes down and up within one frame is still seen as Began
// in that frame; its Ended comes in the next frame, so a quick tap is never lost.
// The mouse events SDL makes up from a finger (SDL_TOUCH_MOUSEID) are dropped: the input state
// reports the first touch as the primary mouse button by itself, from every source alike.
// Losing focus also releases every held key and mouse button, so none stays stuck down.
#include <SDL2/SDL_events.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/input/input_state.hpp"

namespace engine::render {

/// The engine key for an SDL key code (layout-aware: the key that types "w" is W); nullopt for
/// keys the engine does not know.
[[nodiscard]] std::optional<Key> KeyFromSdl(SDL_Keycode code);

class InputTranslator {
 public:
  /// The window size in points and its drawable size in pixels.
  void SetSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
  void SetMouseXPerPixel(float unitsPerPixel) { mouseXPerPixel_ = unitsPerPixel; }

  /// Call once a frame after InputState::BeginFrame, before the frame's events: delivers the
  /// moves and ends deferred from the last frame and sets the screen size.
  void StartFrame(InputState& state);
  /// Applies one event; events the input state has no use for are ignored.
  void Apply(const SDL_Event& event, InputState& state);
  /// Whether the event is one Apply uses (the window keeps only those for the next frame).
  [[nodiscard]] static bool IsInputEvent(const SDL_Event& event);

  /// How many fingers are down now (for tests and tools).
  [[nodiscard]] int FingersDown() const { return static_cast<int>(fingers_.size()); }

 private:
  struct Finger {
    SDL_FingerID sdlId;
    int id;
    Vec2 position;        // where the frame's input last showed it
    Vec2 travelledTo;     // where it went after landing in that same frame
    bool travelled = false;
  };
  [[nodiscard]] Vec2 PointToScreen(float x, float y) const;
  [[nodiscard]] Vec2 NormalizedToScreen(float x, float y) const;
  Finger* FindFinger(SDL_FingerID sdlId);
  /// The finger's touch in this frame's state, if it has one.
  [[nodiscard]] static const Touch* TouchOf(int id, const InputState& state);
  int FreeFingerId() const;
  void CancelAll(InputState& state);

  int windowWidth_ = 1, windowHeight_ = 1;
  int drawableWidth_ = 1, drawableHeight_ = 1;
  float mouseXPerPixel_ = 0.1f;
  std::vector<Finger> fingers_;
  std::vector<Touch> deferredEnds_;
  // Ids whose Ended or Canceled is in this frame's state: a new finger must not overwrite it.
  std::vector<int> endingIds_;
  std::vector<Key> heldKeys_;
  bool mousePressedNow_ = false;  // the left button went down in this frame
  bool mouseTravelled_ = false;   // and the mouse moved on after it, to mouseTravelledTo_
  Vec2 mouseTravelledTo_{0.0f};
};

}  // namespace engine::render
