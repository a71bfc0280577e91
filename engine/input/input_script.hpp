#pragma once
// Input scripts: a JSON file of per-frame input events (the format is in docs/input-script.md),
// played by ScriptedInput and written by InputRecorder, so any run can be replayed exactly.
//
//   engine::InputScript script = engine::LoadInputScript("tests/data/input/tap.json");
//   engine.SetInputSource(std::make_unique<engine::ScriptedInput>(std::move(script)));
//
// Frames a script does not list have no events: nothing goes down or up, held keys and buttons
// stay held, the mouse stays where it is and touches become stationary.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_state.hpp"

namespace engine {

/// A script that cannot be read: what() is one line, "file:line:col (pointer): what was wrong".
class InputScriptError : public std::runtime_error {
 public:
  explicit InputScriptError(const std::string& message) : std::runtime_error(message) {}
};

inline constexpr int kInputScriptVersion = 1;
/// The largest screen side a script may give, in pixels.
inline constexpr int kMaxScriptScreenSide = 16384;
/// The last frame a script may name (about 77 hours at 60 frames a second): a run played from a
/// script ends with it, so a larger number would be a run that never ends.
inline constexpr std::int64_t kMaxScriptFrame = std::int64_t{1} << 24;
/// The longest frame time a script may give, in seconds.
inline constexpr double kMaxScriptTimeStep = 60.0;

/// One touch event: the finger's new phase and position; `delta` when given (else the move from
/// the finger's last position, or 0 for a new finger).
struct ScriptTouch {
  int id = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position{0.0f};
  std::optional<Vec2> delta;

  bool operator==(const ScriptTouch&) const = default;
};

/// The events of one frame, applied in this order: screen, keys, mouse position, mouse buttons,
/// mouse axis, touches. A key (or button) in both `keysDown` and `keysUp` went down and up within
/// the frame; it is held at the end of the frame only if it is in `keysHeld` too (`keysHeld` may
/// list only such keys).
struct ScriptFrame {
  std::int64_t frame = 1;  // 1 is the first frame
  std::optional<std::pair<int, int>> screen;
  std::vector<Key> keysDown;
  std::vector<Key> keysUp;
  std::vector<Key> keysHeld;
  std::optional<Vec2> mousePosition;
  std::vector<int> mouseDown;
  std::vector<int> mouseUp;
  std::vector<int> mouseHeld;
  float mouseX = 0;  // added to the "Mouse X" axis
  std::vector<ScriptTouch> touches;
  /// This frame's time step in seconds, when it differs from the script's `timeStep`.
  std::optional<double> timeStep;

  [[nodiscard]] bool Empty() const;
  bool operator==(const ScriptFrame&) const = default;
};

struct InputScript {
  int screenWidth = 1080;
  int screenHeight = 1920;
  /// The last frame of the run, when the script says (a recording does); else the last listed.
  std::optional<std::int64_t> endFrame;
  /// The time step of every frame that gives none of its own ("dt"). A script without one (an
  /// older recording, a hand-written script) leaves the frame time to the runner.
  std::optional<double> timeStep;
  std::vector<ScriptFrame> frames;  // strictly increasing frame numbers

  /// endFrame, or the last listed frame, or 0 for an empty script.
  [[nodiscard]] std::int64_t LastFrame() const;
  /// The time step of frame `frame`: its own, else the script's; nullopt when the script has none.
  [[nodiscard]] std::optional<double> TimeStepOf(std::int64_t frame) const;
  bool operator==(const InputScript&) const = default;
};

/// Parses a script. `file` names it in messages. Throws InputScriptError and nothing else.
[[nodiscard]] InputScript ParseInputScript(std::string_view text, const std::string& file);
/// Reads and parses a file; a missing or unreadable file is an InputScriptError too.
[[nodiscard]] InputScript LoadInputScript(const std::string& path);
/// The script as the JSON text ParseInputScript reads back to an equal script.
[[nodiscard]] std::string InputScriptToJson(const InputScript& script);

/// Applies one frame's events to `state` (exposed for the recorder's tests and tools).
void ApplyScriptFrame(const ScriptFrame& events, InputState& state);

/// Plays a script: each Poll applies the events listed for that frame. It never asks the run to
/// stop; a runner that wants to stop when the script ends reads LastFrame().
class ScriptedInput : public InputSource {
 public:
  explicit ScriptedInput(InputScript script);
  bool Poll(std::int64_t frame, InputState& state) override;
  [[nodiscard]] const InputScript& Script() const { return script_; }
  [[nodiscard]] std::int64_t LastFrame() const { return script_.LastFrame(); }
  /// The frame time to run frame `frame` with, so a replay steps exactly as the recorded run
  /// did; nullopt for a script that carries no time steps.
  [[nodiscard]] std::optional<double> TimeStepOf(std::int64_t frame) const {
    return script_.TimeStepOf(frame);
  }

 private:
  InputScript script_;
  bool screenApplied_ = false;
};

}  // namespace engine
