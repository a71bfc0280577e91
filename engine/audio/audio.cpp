/*
 * Passes sound requests to one backend, which is never null, after applying the effects and music
 * switches. Loads resolve a path against the data folder and log the backend's reason on failure.
 * The music switch and volume are kept even while nothing is loaded, and the next successful load
 * acts on them.
 */
#include "engine/audio/audio.hpp"

#include <algorithm>
#include <filesystem>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/io/paths.hpp"

namespace engine::audio {

namespace {

std::string InData(const std::string& file) {
  return (std::filesystem::path(Paths::DataDir()) / file).string();
}

}  // namespace

Audio::Audio(Engine&) : backend_(std::make_unique<SilentBackend>()) {}

Audio::~Audio() = default;

void Audio::SetBackend(std::unique_ptr<AudioBackend> backend) {
  backend_ = backend ? std::move(backend) : std::make_unique<SilentBackend>();
  // A new backend holds no music, so the switch and the volume must not start any until LoadMusic
  // succeeds.
  musicLoaded_ = false;
}

bool Audio::LoadEffect(const std::string& name, const std::string& file) {
  if (backend_->LoadEffect(name, InData(file))) return true;
  Log::Warning("The sound {} cannot be played: {}", file, backend_->Error());
  return false;
}

bool Audio::LoadMusic(const std::string& file) {
  musicLoaded_ = backend_->LoadMusic(InData(file));
  if (!musicLoaded_) {
    Log::Warning("The music {} cannot be played: {}", file, backend_->Error());
    return false;
  }
  if (musicOn_) backend_->PlayMusic(musicVolume_);
  return true;
}

void Audio::PlayEffect(std::string_view name, float volume) {
  if (!effectsOn_ || volume <= 0.0f) return;
  // Only the upper end needs limiting, since zero and below returned above: 1.5 plays as 1.
  backend_->PlayEffect(std::string(name), std::min(volume, 1.0f));
}

void Audio::Vibrate(int milliseconds) {
  if (effectsOn_ && milliseconds > 0) backend_->Vibrate(milliseconds);
}

void Audio::SetMusicOn(bool on) {
  if (on == musicOn_) return;
  musicOn_ = on;
  if (!musicLoaded_) return;
  if (on) {
    backend_->PlayMusic(musicVolume_);
  } else {
    backend_->StopMusic();
  }
}

void Audio::SetMusicVolume(float volume) {
  musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
  // For a loop that is already playing, PlayMusic only changes the volume, so the music does not
  // restart.
  if (musicLoaded_ && musicOn_) backend_->PlayMusic(musicVolume_);
}

Audio* Audio::FindCurrent() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->FindExtension<Audio>() : nullptr;
}

void PlayEffect(std::string_view name, float volume) {
  if (Audio* audio = Audio::FindCurrent()) audio->PlayEffect(name, volume);
}

void Vibrate(int milliseconds) {
  if (Audio* audio = Audio::FindCurrent()) audio->Vibrate(milliseconds);
}

}  // namespace engine::audio
