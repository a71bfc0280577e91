#pragma once
// Sound for the game: effects by name, one music loop, the player's two switches, and the
// device's vibration, played through whichever backend the run gave the engine (silent unless a
// window opened a device).
//
//   auto& audio = engine.Extension<engine::audio::Audio>();
//   audio.SetBackend(engine::audio::OpenMixer());       // the window's run only
//   audio.LoadEffect("slide", "audio/slide.ogg");        // a file of the data folder
//   engine::audio::PlayEffect("slide");                  // from anywhere in game code
//
// The switches: with effects off nothing plays and nothing vibrates; with music off the loop
// stops, and it starts again from its beginning when music comes back on. They are the
// engine's state only: who stores them (the stored settings) decides at the start of the run.
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/audio_backend.hpp"

namespace engine {
class Engine;
}

namespace engine::audio {

/// The effect an interface button plays when the pointer clicks it.
inline constexpr std::string_view kButtonEffect = "button";

class Audio {
 public:
  /// Made by the engine on first use (Engine::Extension), silent until a backend is set.
  explicit Audio(Engine& engine);
  /// The current engine's audio; null when there is no engine or it never made one.
  [[nodiscard]] static Audio* FindCurrent();
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  /// Replaces the backend (null: the silent one). The old one closes its device; sounds loaded
  /// into it are gone, so load after this.
  void SetBackend(std::unique_ptr<AudioBackend> backend);

  /// Loads an effect or the music from `file`, a path relative to the data folder. A file that
  /// cannot be played is a warning naming it and what was wrong; the game goes on without it.
  bool LoadEffect(const std::string& name, const std::string& file);
  bool LoadMusic(const std::string& file);

  /// Plays `name` at `volume` (0..1) times the effects' volume, if effects are on.
  void PlayEffect(std::string_view name, float volume = 1.0f);
  /// Vibrates for `milliseconds` if effects are on (the sound switch is the haptics' too).
  void Vibrate(int milliseconds);

  [[nodiscard]] bool EffectsOn() const { return effectsOn_; }
  void SetEffectsOn(bool on) { effectsOn_ = on; }
  [[nodiscard]] bool MusicOn() const { return musicOn_; }
  /// Starts or stops the loaded music.
  void SetMusicOn(bool on);
  [[nodiscard]] float MusicVolume() const { return musicVolume_; }
  /// The loop's loudness (= 0.35: quiet under the effects).
  void SetMusicVolume(float volume);

 private:
  std::unique_ptr<AudioBackend> backend_;
  bool effectsOn_ = true;
  bool musicOn_ = true;
  bool musicLoaded_ = false;
  float musicVolume_ = 0.35f;
};

/// Plays `name` through the current engine's audio, if it has any; nothing otherwise (a tool, or
/// a test without an engine).
void PlayEffect(std::string_view name, float volume = 1.0f);
/// Vibrates through the current engine's audio, as Audio::Vibrate.
void Vibrate(int milliseconds);

}  // namespace engine::audio
