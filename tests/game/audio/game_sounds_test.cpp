// What the game plays when: a slide is heard once as it starts and once as it stops, a claim's
// burst of hops is thinned to a patter, a level's end sounds and buzzes, and nothing of it happens
// in a run that did not install the sounds.
#include "game/audio/game_sounds.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/io/paths.hpp"
#include "engine/io/settings.hpp"
#include "tests/common/recording_audio.hpp"
#include "tests/game/board/board_fixture.hpp"

namespace {

using board_test::BoardWorld;
using engine::Key;
using Calls = std::vector<std::string>;

// The player at column 2 of row 1, a wall at column 6 of that row.
const std::vector<std::string> kCorridor = {"........", "..R...#.", "........"};

int Count(const Calls& calls, const std::string& what) {
  return static_cast<int>(std::count(calls.begin(), calls.end(), what));
}

TEST(GameSounds, ASlideSoundsAsItStartsAndAsItStopsAndABumpOnlyStops) {
  BoardWorld w;
  Calls calls;
  testing_audio::Record(w.Engine(), calls);
  w.Engine().Extension<hopfill::GameSounds>();
  w.Build(kCorridor);
  ASSERT_NE(w.Player(), nullptr);

  w.TapKey(Key::D);  // three tiles to the wall
  w.Step(6);
  EXPECT_EQ(calls, (Calls{"effect slide 1", "effect stop 1", "vibrate 25"}));

  calls.clear();
  w.TapKey(Key::D);  // against the wall already: no slide, only the bump
  w.Step(2);
  EXPECT_EQ(calls, (Calls{"effect stop 1", "vibrate 25"}));

  calls.clear();
  w.TapKey(Key::A);  // back along the row to the edge, then up and straight to the top edge
  w.Step(8);
  w.TapKey(Key::W);
  w.Step(4);
  EXPECT_EQ(calls, (Calls{"effect slide 1", "effect stop 1", "vibrate 25", "effect slide 1",
                          "effect stop 1", "vibrate 25"}));
}

TEST(GameSounds, AClaimsBurstOfHopsIsThinnedToOneSoundAGap) {
  struct Case {
    const char* what;
    int hopsPerFrame;
    int frames;
    int sounds;
  };
  // At 1/60 s a frame, the gap of 0.06 s lets every fourth frame sound.
  const Case cases[] = {
      {"a whole board at once", 300, 1, 1},
      {"a wave over a second", 5, 60, 15},
      {"lone hops far apart", 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoardWorld w;
    Calls calls;
    testing_audio::Record(w.Engine(), calls);
    w.Engine().Extension<hopfill::GameSounds>();
    w.Build(kCorridor);
    hopfill::TileObject* tile = w.ViewAt(0, 0);
    ASSERT_NE(tile, nullptr);
    for (int f = 0; f < c.frames; ++f) {
      for (int i = 0; i < c.hopsPerFrame; ++i) tile->JumpColor(engine::Color::White());
      w.Step();
    }
    EXPECT_EQ(Count(calls, "effect hop 0.6"), c.sounds);
  }
}

TEST(GameSounds, TheEndOfALevelSoundsAndBuzzesByItsOutcome) {
  testing_world::TestWorld w;
  Calls calls;
  testing_audio::Record(w.Engine(), calls);
  w.Engine().Extension<hopfill::GameSounds>();
  hopfill::sounds::LevelEnded(true);
  hopfill::sounds::LevelEnded(false);
  EXPECT_EQ(calls, (Calls{"effect win 1", "vibrate 80", "effect lose 1", "vibrate 200"}));
}

TEST(GameSounds, ARunThatDidNotInstallThemPlaysNothing) {
  BoardWorld w;
  Calls calls;
  testing_audio::Record(w.Engine(), calls);
  w.Build(kCorridor);
  w.TapKey(Key::D);
  w.Step(6);
  w.ViewAt(0, 0)->JumpColor(engine::Color::White());
  hopfill::sounds::LevelEnded(true);
  EXPECT_TRUE(calls.empty());
}

TEST(GameSounds, LoadingGivesTheAudioEveryShippedSoundAndTheFilesAreOggVorbis) {
  const std::string config = testing_world::MakeTempDir("hopfill-sounds");
  engine::Paths::SetDataDir(testing_world::SourceDir() + "/data");
  engine::Paths::SetConfigDir(config);  // the switches are read from settings of its own
  engine::Settings::Reload();
  {
    testing_world::TestWorld w;
    Calls calls;
    testing_audio::Record(w.Engine(), calls);
    hopfill::InstallGameSounds(w.Engine());
    for (const hopfill::SoundFile& s : hopfill::kSoundEffects) {
      EXPECT_EQ(Count(calls, "load " + std::string(s.name)), 1) << s.name;
      std::ifstream in(engine::Paths::DataDir() + "/" + std::string(s.file), std::ios::binary);
      char magic[4] = {};
      in.read(magic, 4);
      EXPECT_EQ(std::string(magic, 4), "OggS") << s.file;
    }
    EXPECT_EQ(Count(calls, "load music"), 1);
    EXPECT_EQ(Count(calls, "music 0.35"), 1) << "the loop starts: music is on when never set";
    EXPECT_TRUE(std::filesystem::is_regular_file(engine::Paths::DataDir() + "/" +
                                                 std::string(hopfill::kMusicFile)));
  }
  engine::Paths::ResetOverrides();
  engine::Settings::Reload();
  std::filesystem::remove_all(config);
}

}  // namespace
