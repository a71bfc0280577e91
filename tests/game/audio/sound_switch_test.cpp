// The on-screen switches: a click flips the stored setting, which outlives the run (the settings
// file is written at once), tells the audio, and shows on the switch's label.
#include "game/audio/sound_switch.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/scene_object.hpp"
#include "engine/io/paths.hpp"
#include "engine/io/settings.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"
#include "game/audio/game_sounds.hpp"
#include "game/audio/sound_settings.hpp"
#include "tests/common/recording_audio.hpp"
#include "tests/common/test_world.hpp"

namespace {

using Calls = std::vector<std::string>;

// Settings in a folder of the test's own, read afresh.
class SwitchWorld : public testing_world::TestWorld {
 public:
  SwitchWorld() : dir_(testing_world::MakeTempDir("hopfill-switch")) {
    engine::Paths::SetConfigDir(dir_);
    engine::Settings::Reload();
  }
  ~SwitchWorld() {
    engine::Paths::ResetOverrides();
    engine::Settings::Reload();
    std::filesystem::remove_all(dir_);
  }
  SwitchWorld(const SwitchWorld&) = delete;
  SwitchWorld& operator=(const SwitchWorld&) = delete;

  // A button with a SoundSwitch and its label below it.
  struct Switch {
    engine::Button* button;
    engine::Text* label;
  };
  Switch Add(bool music) {
    // As a data file makes it: the fields are set before the components wake.
    const engine::Engine::ConstructionScope scope(Engine());
    engine::SceneObject& o = Engine().CreateObject(music ? "MusicSwitch" : "SoundSwitch");
    auto& button = o.AddComponent<engine::Button>();
    auto& label = Engine().CreateObject("Label", &o.Transform()).AddComponent<engine::Text>();
    o.AddComponent<hopfill::SoundSwitch>().music = music;
    return {&button, &label};
  }

 private:
  std::string dir_;
};

TEST(SoundSwitch, AClickFlipsTheStoredSettingTellsTheAudioAndShowsOnItsLabel) {
  struct Case {
    bool music;
    const char* key;
    const char* onLabel;
    const char* offLabel;
    Calls heard;  // switched off, a slide, switched on, a slide
  };
  const Case cases[] = {
      {false, "Sound", "Sound on", "Sound off", {"effect slide 1"}},
      {true, "Music", "Music on", "Music off",
       {"stop music", "effect slide 1", "music 0.35", "effect slide 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    SwitchWorld w;
    Calls calls;
    testing_audio::Record(w.Engine(), calls);
    hopfill::InstallGameSounds(w.Engine());
    SwitchWorld::Switch s = w.Add(c.music);
    w.Step();
    EXPECT_EQ(s.label->GetText(), c.onLabel) << "on when never set";
    calls.clear();

    ASSERT_TRUE(s.button->Click());
    EXPECT_EQ(s.label->GetText(), c.offLabel);
    engine::audio::PlayEffect("slide");
    engine::Settings::Reload();           // as the next run reads it
    EXPECT_EQ(engine::Settings::GetInt(c.key, 1), 0);

    ASSERT_TRUE(s.button->Click());
    EXPECT_EQ(s.label->GetText(), c.onLabel);
    engine::audio::PlayEffect("slide");
    engine::Settings::Reload();
    EXPECT_EQ(engine::Settings::GetInt(c.key, 0), 1);
    EXPECT_EQ(calls, c.heard);
  }
}

TEST(SoundSwitch, AStoredSwitchIsAppliedWhenTheSoundsAreInstalled) {
  SwitchWorld w;
  engine::Settings::SetInt("Sound", 0);
  engine::Settings::SetInt("Music", 0);
  Calls calls;
  auto& audio = testing_audio::Record(w.Engine(), calls);
  hopfill::InstallGameSounds(w.Engine());
  EXPECT_FALSE(audio.EffectsOn());
  EXPECT_FALSE(audio.MusicOn());
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "music 0.35"), 0) << "the loop stays off";
  SwitchWorld::Switch s = w.Add(false);
  w.Step();
  EXPECT_EQ(s.label->GetText(), "Sound off");
}

}  // namespace
