/*
 * Ties a button and a text to one stored on/off setting. A click runs Toggle, which stores the
 * opposite of the saved value and redraws the text; no state is cached here, so the text is read
 * from the settings whenever it is drawn.
 */
#include "game/audio/sound_switch.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"
#include "game/audio/sound_settings.hpp"

namespace hopfill {

void SoundSwitch::OnEnable() {
  if (!label) label = Object().GetComponentInChildren<engine::Text>();
  if (auto* button = GetComponent<engine::Button>()) {
    button->OnClick().AddListener(*this, &SoundSwitch::Toggle);
  }
  Show();
}

// Takes off the same object and method pair that OnEnable added, so a switch disabled and enabled
// again still flips once per click rather than twice, which would cancel out.
void SoundSwitch::OnDisable() {
  if (auto* button = GetComponent<engine::Button>()) {
    button->OnClick().RemoveListener(*this, &SoundSwitch::Toggle);
  }
}

// A live edit may turn the switch into the other one.
void SoundSwitch::OnAuthoringChange() { Show(); }

void SoundSwitch::Toggle() {
  if (music) {
    SetMusicSetting(!MusicSetting());
  } else {
    SetSoundSetting(!SoundSetting());
  }
  Show();
}

std::string SoundSwitch::LabelText() const {
  const bool on = music ? MusicSetting() : SoundSetting();
  return std::string(music ? "Music" : "Sound") + (on ? " on" : " off");
}

void SoundSwitch::Show() {
  if (label) label->SetText(LabelText());
}

}  // namespace hopfill
