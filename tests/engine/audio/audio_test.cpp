// The engine's sound: the switches decide what reaches the device, a sound that cannot be played
// is a warning naming its file, and without a device or an engine nothing is played at all.
#include "engine/audio/audio.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "tests/common/recording_audio.hpp"
#include "tests/common/test_world.hpp"

namespace {

using Calls = std::vector<std::string>;

TEST(Audio, TheEffectsSwitchSilencesEffectsAndVibrationsAndVolumesStayInRange) {
  testing_world::TestWorld w;
  Calls calls;
  engine::audio::Audio& audio = testing_audio::Record(w.Engine(), calls);
  engine::audio::PlayEffect("slide");
  engine::audio::PlayEffect("hop", 2.5f);  // held to the file's own loudness
  engine::audio::PlayEffect("hop", 0.0f);  // silent: not worth a voice
  engine::audio::Vibrate(25);
  engine::audio::Vibrate(0);
  EXPECT_EQ(calls, (Calls{"effect slide 1", "effect hop 1", "vibrate 25"}));

  calls.clear();
  audio.SetEffectsOn(false);
  engine::audio::PlayEffect("slide");
  engine::audio::Vibrate(25);
  EXPECT_TRUE(calls.empty());
  audio.SetEffectsOn(true);
  engine::audio::PlayEffect("slide", 0.5f);
  EXPECT_EQ(calls, (Calls{"effect slide 0.5"}));
}

TEST(Audio, TheMusicSwitchStopsTheLoopAndStartsItAgain) {
  testing_world::TestWorld w;
  Calls calls;
  engine::audio::Audio& audio = testing_audio::Record(w.Engine(), calls);
  ASSERT_TRUE(audio.LoadMusic("audio/music.ogg"));
  audio.SetMusicOn(true);  // already on: nothing new
  audio.SetMusicOn(false);
  audio.SetMusicOn(false);
  audio.SetMusicVolume(0.5f);  // stopped: remembered only
  audio.SetMusicOn(true);
  audio.SetMusicVolume(-1.0f);
  EXPECT_EQ(calls, (Calls{"load music", "music 0.35", "stop music", "music 0.5", "music 0"}));

}

TEST(Audio, MusicSwitchedOffBeforeItLoadsStaysQuietUntilSwitchedOn) {
  testing_world::TestWorld w;
  Calls calls;
  engine::audio::Audio& audio = testing_audio::Record(w.Engine(), calls);
  audio.SetMusicOn(false);
  ASSERT_TRUE(audio.LoadMusic("audio/music.ogg"));
  EXPECT_EQ(calls, (Calls{"load music"}));
  audio.SetMusicOn(true);
  EXPECT_EQ(calls, (Calls{"load music", "music 0.35"}));
}

TEST(Audio, ASoundThatCannotBePlayedIsAWarningNamingItsFileAndTheGameGoesOn) {
  testing_world::TestWorld w;
  Calls calls;
  engine::audio::Audio& audio =
      testing_audio::Record(w.Engine(), calls, {"audio/stop.ogg", "audio/music.ogg"});
  EXPECT_TRUE(audio.LoadEffect("slide", "audio/slide.ogg"));
  EXPECT_FALSE(audio.LoadEffect("stop", "audio/stop.ogg"));
  EXPECT_FALSE(audio.LoadMusic("audio/music.ogg"));
  EXPECT_EQ(w.CountLog("The sound audio/stop.ogg cannot be played: no such file"), 1);
  EXPECT_EQ(w.CountLog("The music audio/music.ogg cannot be played: no such file"), 1);
  // No music to switch: the switch changes only the state.
  audio.SetMusicOn(false);
  audio.SetMusicOn(true);
  EXPECT_EQ(calls, (Calls{"load slide"}));
  EXPECT_TRUE(audio.MusicOn());
}

TEST(Audio, WithoutADeviceOrAnEngineNothingIsPlayed) {
  {
    testing_world::TestWorld w;
    // Nothing asked for sound: the hooks make no audio of their own.
    engine::audio::PlayEffect("slide");
    EXPECT_EQ(w.Engine().FindExtension<engine::audio::Audio>(), nullptr);

    Calls calls;
    engine::audio::Audio& audio = testing_audio::Record(w.Engine(), calls);
    audio.SetBackend(nullptr);  // back to the silent one
    EXPECT_TRUE(audio.LoadEffect("slide", "audio/none-such.ogg"));
    engine::audio::PlayEffect("slide");
    EXPECT_TRUE(calls.empty());
  }
  engine::audio::PlayEffect("slide");  // no engine at all
}

TEST(Audio, AButtonClickedByThePointerPlaysTheButtonSoundAndOneClickedByCodeDoesNot) {
  testing_world::TestWorld w;
  Calls calls;
  testing_audio::Record(w.Engine(), calls);
  auto& button = w.Engine().CreateObject("Button").AddComponent<engine::Button>();
  int clicks = 0;
  button.OnClick().AddListener([&clicks] { ++clicks; });
  w.Step();
  button.OnPointerClick(engine::PointerEvent{});
  EXPECT_TRUE(button.Click());  // a level's goal presses its buttons itself, silently
  button.SetInteractable(false);
  button.OnPointerClick(engine::PointerEvent{});
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(calls, (Calls{"effect button 1"}));
}

}  // namespace
