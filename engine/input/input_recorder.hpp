#pragma once
// Records the input of a run as an input script: wraps the source that really fills the state
// (the window, a script), lets it poll, and notes what changed in that frame. Saving the
// recording and playing it with ScriptedInput gives the same input state frame by frame.
//
//   auto recorder = std::make_unique<engine::InputRecorder>(std::move(liveSource));
//   engine::InputRecorder* rec = recorder.get();
//   engine.SetInputSource(std::move(recorder));
//   ... run ...
//   rec->Save("run.json");
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/input/input_script.hpp"

namespace engine {

class InputRecorder : public InputSource {
 public:
  /// `inner` may be null: a run with no input is recorded as frames with no events.
  explicit InputRecorder(std::unique_ptr<InputSource> inner);

  /// Polls the wrapped source and records what it changed. Returns what the source returned.
  bool Poll(std::int64_t frame, InputState& state) override;
  /// The time step of the frame about to run, in seconds: a runner calls this before each frame
  /// so the recording replays with the same steps (a window's frames each take their own time).
  /// A recorder never told records no time steps, and a replay uses the runner's frame time.
  void SetTimeStep(double seconds) { nextTimeStep_ = seconds; }

  /// What has been recorded so far; its end frame is the last frame polled.
  [[nodiscard]] const InputScript& Recording() const { return script_; }
  [[nodiscard]] std::string ToJson() const { return InputScriptToJson(script_); }
  /// Writes the recording to `path` atomically. False, with an error line naming the file, when
  /// it cannot be written; a file already there is then left as it was.
  [[nodiscard]] bool Save(const std::string& path) const;
  [[nodiscard]] InputSource* Inner() const { return inner_.get(); }

 private:
  std::unique_ptr<InputSource> inner_;
  InputScript script_;
  bool started_ = false;
  std::optional<double> nextTimeStep_;
};

}  // namespace engine
