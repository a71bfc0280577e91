/*
 * Binds the sound switch's music and label members directly to registry fields, with no setters
 * between.
 */
#include "game/audio/audio_types.hpp"

#include "engine/ui/graphic.hpp"
#include "game/audio/sound_switch.hpp"

namespace hopfill {

void RegisterAudioTypes(engine::TypeRegistry& r) {
  r.RegisterComponent<SoundSwitch>("SoundSwitch")
      .Field("music", &SoundSwitch::music)
      .Field("label", &SoundSwitch::label);
}

}  // namespace hopfill
