#pragma once
// The audio device through SDL2_mixer: effects on a few mixing channels, the music streamed from
// its file. In the browser the device is Web Audio, which the page lets sound from the first touch
// on; a vibration goes to the page's hopfillVibrate (navigator.vibrate where there is one).
#include <memory>

#include "engine/audio/audio_backend.hpp"

namespace engine::audio {

/// Opens the default audio device (SDL_AUDIODRIVER chooses the driver). Null, after an info line
/// saying why, when there is none to open: the game then plays silently.
[[nodiscard]] std::unique_ptr<AudioBackend> OpenMixer();

}  // namespace engine::audio
