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
#include <string>

#include "engine/input/input_script.hpp"

namespace engine {

class InputRecorder : public InputSource {
 public:
  /// `inner` may be null: a run with no input is recorded as frames with no events.
  explicit InputRecorder(std::unique_ptr<InputSource> inner);

  /// Polls the wrapped source and records what it changed. Returns what the source returned.
  bool Poll(std::int64_t frame, InputState& state) override;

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
};

}  // namespace engine
