#pragma once
// The player's two switches, kept in the stored settings as "Sound" and "Music" (1 on, 0 off; on
// when never set). The sound switch also turns the vibrations off.
#include <string_view>

namespace engine::audio {
class Audio;
}

namespace hopfill {

inline constexpr std::string_view kSoundSettingKey = "Sound";
inline constexpr std::string_view kMusicSettingKey = "Music";

[[nodiscard]] bool SoundSetting();
[[nodiscard]] bool MusicSetting();
/// Stores the switch, writes the settings file (a player's choice should outlive a crash) and
/// applies it to the current engine's audio, if it has any.
void SetSoundSetting(bool on);
void SetMusicSetting(bool on);
/// Gives `audio` the stored switches.
void ApplySoundSettings(engine::audio::Audio& audio);

}  // namespace hopfill
