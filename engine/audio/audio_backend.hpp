#pragma once
// What plays sounds: the device behind engine::audio::Audio. The engine holds one backend; the
// default is the silent one, so headless runs and tests play nothing without asking for it, and
// only the window's run opens a device (engine/audio/mixer/).
//
// Contract: every call comes from the main thread. A sound that failed to load is absent: playing
// it does nothing. Volumes run from 0 (silent) to 1 (as the file is).
#include <string>

namespace engine::audio {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  /// Loads a short sound under `name` (a second load under a name replaces the first). False,
  /// with the reason in Error(), when the file cannot be read or decoded.
  virtual bool LoadEffect(const std::string& name, const std::string& file) = 0;
  /// Loads the looping music, replacing any before it (which stops). False as LoadEffect.
  virtual bool LoadMusic(const std::string& file) = 0;
  /// Starts the effect `name` once at `volume`; several may sound at once.
  virtual void PlayEffect(const std::string& name, float volume) = 0;
  /// Starts the music looping from its start at `volume`, or changes the volume if it plays.
  virtual void PlayMusic(float volume) = 0;
  virtual void StopMusic() = 0;
  /// A short vibration of the device, where there is one to make it.
  virtual void Vibrate(int milliseconds) = 0;
  /// Why the last load failed.
  [[nodiscard]] virtual std::string Error() const = 0;
};

/// Plays nothing and loads nothing (every load succeeds, so a headless run reads no file).
class SilentBackend final : public AudioBackend {
 public:
  bool LoadEffect(const std::string&, const std::string&) override { return true; }
  bool LoadMusic(const std::string&) override { return true; }
  void PlayEffect(const std::string&, float) override {}
  void PlayMusic(float) override {}
  void StopMusic() override {}
  void Vibrate(int) override {}
  [[nodiscard]] std::string Error() const override { return {}; }
};

}  // namespace engine::audio
