#include "engine/audio/mixer/mixer_backend.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "engine/core/log.hpp"
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#endif

namespace engine::audio {

namespace {

// Mono at a low rate is all the synthesised sounds need; a phone mixes it cheaply.
constexpr int kRate = 22050;
constexpr int kChannels = 1;
constexpr int kBufferFrames = 1024;
// Enough voices for a slide, a stop and a burst of hops at once; more are dropped, not queued.
constexpr int kVoices = 12;

int MixVolume(float volume) {
  return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

class MixerBackend final : public AudioBackend {
 public:
  MixerBackend() { Mix_AllocateChannels(kVoices); }
  ~MixerBackend() override {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [name, chunk] : effects_) Mix_FreeChunk(chunk);
    if (music_) Mix_FreeMusic(music_);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  MixerBackend(const MixerBackend&) = delete;
  MixerBackend& operator=(const MixerBackend&) = delete;

  bool LoadEffect(const std::string& name, const std::string& file) override {
    Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
    if (!chunk) {
      error_ = Mix_GetError();
      return false;
    }
    if (auto it = effects_.find(name); it != effects_.end()) {
      Mix_FreeChunk(it->second);
      it->second = chunk;
    } else {
      effects_.emplace(name, chunk);
    }
    return true;
  }

  bool LoadMusic(const std::string& file) override {
    Mix_Music* music = Mix_LoadMUS(file.c_str());
    if (!music) {
      error_ = Mix_GetError();
      return false;
    }
    if (music_) {
      Mix_HaltMusic();
      Mix_FreeMusic(music_);
    }
    music_ = music;
    return true;
  }

  void PlayEffect(const std::string& name, float volume) override {
    const auto it = effects_.find(name);
    if (it == effects_.end()) return;
    const int channel = Mix_PlayChannel(-1, it->second, 0);
    if (channel >= 0) Mix_Volume(channel, MixVolume(volume));
  }

  void PlayMusic(float volume) override {
    if (!music_) return;
    Mix_VolumeMusic(MixVolume(volume));
    if (!Mix_PlayingMusic()) Mix_PlayMusic(music_, -1);
  }

  void StopMusic() override { Mix_HaltMusic(); }

  void Vibrate(int milliseconds) override {
#ifdef __EMSCRIPTEN__
    EM_ASM({ if (Module.hopfillVibrate) Module.hopfillVibrate($0); }, milliseconds);
#else
    (void)milliseconds;  // a desktop has nothing to shake
#endif
  }

  [[nodiscard]] std::string Error() const override { return error_; }

 private:
  std::map<std::string, Mix_Chunk*> effects_;
  Mix_Music* music_ = nullptr;
  std::string error_;
};

#ifndef __EMSCRIPTEN__
// On a machine without a sound card ALSA's library writes a dozen lines of its own complaints
// straight to standard error while SDL looks for a device; the player's terminal shows warnings
// and errors only, and SDL's own message (in the log line) says what was missing. So standard
// error points at /dev/null while the device opens.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};
#else
struct QuietStderr {};  // the browser's console is not a terminal
#endif

// Opens the device; false with the reason in `why`. Logs nothing: standard error may be quiet.
bool OpenDevice(std::string& why, std::string& note) {
  const QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
    return false;
  }
  // Ogg Vorbis for the shipped sounds; WAVE needs no decoder library.
  if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) note = Mix_GetError();
  if (Mix_OpenAudio(kRate, AUDIO_S16SYS, kChannels, kBufferFrames) != 0) {
    why = Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<AudioBackend> OpenMixer() {
  std::string why, note;
  const bool opened = OpenDevice(why, note);
  if (!note.empty()) Log::Info("No Ogg Vorbis decoder for the sounds ({})", note);
  if (!opened) {
    Log::Info("No sound: the audio device cannot be opened ({})", why);
    return nullptr;
  }
  return std::make_unique<MixerBackend>();
}

}  // namespace engine::audio
