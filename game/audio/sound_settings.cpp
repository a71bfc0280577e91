#include "game/audio/sound_settings.hpp"

#include <string>

#include "engine/audio/audio.hpp"
#include "engine/io/settings.hpp"

namespace hopfill {

namespace {

void Store(std::string_view key, bool on) {
  engine::Settings::SetInt(std::string(key), on ? 1 : 0);
  // At once, not at the frame's end, so a switch flipped on a tab being closed is kept; through
  // the same write of changes as every other setting, so a failing disk is said once.
  (void)engine::Settings::SaveChanges();
}

}  // namespace

bool SoundSetting() { return engine::Settings::GetInt(std::string(kSoundSettingKey), 1) != 0; }

bool MusicSetting() { return engine::Settings::GetInt(std::string(kMusicSettingKey), 1) != 0; }

void SetSoundSetting(bool on) {
  Store(kSoundSettingKey, on);
  if (auto* audio = engine::audio::Audio::FindCurrent()) audio->SetEffectsOn(on);
}

void SetMusicSetting(bool on) {
  Store(kMusicSettingKey, on);
  if (auto* audio = engine::audio::Audio::FindCurrent()) audio->SetMusicOn(on);
}

void ApplySoundSettings(engine::audio::Audio& audio) {
  audio.SetEffectsOn(SoundSetting());
  audio.SetMusicOn(MusicSetting());
}

}  // namespace hopfill
