#pragma once
// The input of one frame: keys and mouse buttons (went down / went up / held), the mouse position
// and its "Mouse X" axis, touches, and the screen size. A source (the window, a script, a replay)
// fills it at the start of each frame; game code reads it through engine::Input.
//
// The first touch is also the primary mouse button, as phones report it, whatever the source (the
// window, a script, a replay): ResolvePrimaryTouch, which the engine calls once the frame's source
// has written its input, makes a touch that began while no other finger was down press button 0
// at its position; that finger's moves move the mouse, and its end or cancel releases the button.
// A finger that lands in the frame the primary one lifts counts as landing on a free screen: it
// becomes the primary one in that frame, and the button reads went up, went down and held.
// Other fingers never touch the mouse. Because the rule runs after the source, whatever order the
// source wrote in, a recording (which keeps what the source wrote) replays to the same state, and
// a source that also reports the finger as a mouse press presses nothing twice (a held button
// does not go down again).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

enum class Key : std::uint8_t {
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Space, Return, Escape, Tab, Backspace, LeftShift, RightShift, LeftControl, RightControl,
  UpArrow, DownArrow, LeftArrow, RightArrow, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count
};

/// "w", "space", "return", "up", "f5", "0"...; nullopt for an unknown name.
[[nodiscard]] std::optional<Key> KeyFromName(std::string_view name);
[[nodiscard]] std::string_view KeyName(Key key);

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };
[[nodiscard]] std::optional<TouchPhase> TouchPhaseFromName(std::string_view name);
[[nodiscard]] std::string_view TouchPhaseName(TouchPhase phase);

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position{0.0f};       // screen pixels, origin bottom-left
  Vec2 deltaPosition{0.0f};  // since the last frame
};

inline constexpr int kMouseButtons = 3;  // 0 left, 1 right, 2 middle

class InputState {
 public:
  /// Starts a new frame: "went down" and "went up" are cleared, held keys stay held, touches that
  /// ended or were cancelled are dropped and the others become stationary until moved.
  void BeginFrame();

  // Writers, used by input sources.
  void PressKey(Key k);
  void ReleaseKey(Key k);
  void PressMouse(int button);
  void ReleaseMouse(int button);
  void SetMousePosition(const Vec2& p);
  /// Adds to this frame's "Mouse X" axis (horizontal movement, in the axis' units).
  void AddMouseX(float delta) { mouseX_ += delta; }
  void SetTouch(const Touch& t);  // adds or updates by finger id
  /// Applies this frame's touches to mouse button 0 and the mouse position (see the top of the
  /// file). Runs once a frame: later calls before the next BeginFrame do nothing.
  void ResolvePrimaryTouch();
  /// The finger reported as the mouse now; -1 when none.
  [[nodiscard]] int PrimaryFinger() const { return primaryFinger_; }
  void SetScreenSize(int width, int height) {
    screenWidth_ = width;
    screenHeight_ = height;
  }

  /// A key press something has answered: later readers of this frame see no press of it (the back
  /// button that closes a screen must not also quit the game).
  void TakeKeyDown(Key k) { down_[Index(k)] = false; }

  // Readers.
  [[nodiscard]] bool GetKeyDown(Key k) const { return down_[Index(k)]; }
  [[nodiscard]] bool GetKeyUp(Key k) const { return up_[Index(k)]; }
  [[nodiscard]] bool GetKey(Key k) const { return held_[Index(k)]; }
  [[nodiscard]] bool GetMouseButtonDown(int b) const { return ValidButton(b) && mouseDown_[b]; }
  [[nodiscard]] bool GetMouseButtonUp(int b) const { return ValidButton(b) && mouseUp_[b]; }
  [[nodiscard]] bool GetMouseButton(int b) const { return ValidButton(b) && mouseHeld_[b]; }
  [[nodiscard]] const Vec2& MousePosition() const { return mouse_; }
  /// A named axis; "Mouse X" is the only one, 0 for others.
  [[nodiscard]] float GetAxis(std::string_view name) const;
  [[nodiscard]] int TouchCount() const { return static_cast<int>(touches_.size()); }
  /// The touch at `index` in 0..TouchCount()-1.
  [[nodiscard]] const Touch& GetTouch(int index) const;
  [[nodiscard]] const std::vector<Touch>& Touches() const { return touches_; }
  [[nodiscard]] int ScreenWidth() const { return screenWidth_; }
  [[nodiscard]] int ScreenHeight() const { return screenHeight_; }

 private:
  static std::size_t Index(Key k) { return static_cast<std::size_t>(k); }
  static bool ValidButton(int b) { return b >= 0 && b < kMouseButtons; }
  static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);

  std::array<bool, kKeys> down_{}, up_{}, held_{};
  std::array<bool, kMouseButtons> mouseDown_{}, mouseUp_{}, mouseHeld_{};
  Vec2 mouse_{0.0f};
  float mouseX_ = 0;
  std::vector<Touch> touches_;
  int primaryFinger_ = -1;  // the finger that drives mouse button 0; -1 for none
  bool touchResolved_ = false;
  int screenWidth_ = 1080;
  int screenHeight_ = 1920;
};

/// Where a frame's input comes from. Poll runs at the start of every frame, after BeginFrame.
class InputSource {
 public:
  virtual ~InputSource() = default;
  /// Fills `state` for frame `frame` (1 for the first frame). Returns false when the source is
  /// exhausted and wants the run to stop (a script that has ended does not: it returns true).
  virtual bool Poll(std::int64_t frame, InputState& state) = 0;
};

/// Game code's view of the current engine's input.
class Input {
 public:
  [[nodiscard]] static bool GetKeyDown(Key k);
  [[nodiscard]] static bool GetKeyUp(Key k);
  [[nodiscard]] static bool GetKey(Key k);
  [[nodiscard]] static bool GetMouseButtonDown(int button);
  [[nodiscard]] static bool GetMouseButtonUp(int button);
  [[nodiscard]] static bool GetMouseButton(int button);
  [[nodiscard]] static Vec2 MousePosition();
  [[nodiscard]] static float GetAxis(std::string_view name);
  [[nodiscard]] static int TouchCount();
  [[nodiscard]] static const Touch& GetTouch(int index);
  [[nodiscard]] static int ScreenWidth();
  [[nodiscard]] static int ScreenHeight();
};

}  // namespace engine
