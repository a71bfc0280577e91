#pragma once
// What the game sounds like: which shipped file each moment plays, and when. The parts of the game
// that make the moments call the one-line hooks below; they do nothing until the run installs the
// sounds (InstallGameSounds, a window's run only), so headless runs and tests stay silent.
//
//   sounds::SlideStep(this);   // the player entered the next tile of a slide
//   sounds::SlideStop(this);   // the next cell was a wall, a hole or the edge
//   sounds::TileHop();         // a tile started its hop into a new colour
//   sounds::LevelEnded(won);   // the level's goal decided
//
// Thinning: a claim starts hundreds of hops within a few frames, so a hop sounds only when the
// last one that sounded is kHopGap of real time ago; the rest of the burst is heard as a patter.
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
}

namespace hopfill {

/// The shipped sounds: effect names and their files in the data folder.
struct SoundFile {
  std::string_view name;
  std::string_view file;
};
inline constexpr SoundFile kSoundEffects[] = {
    {"slide", "audio/slide.ogg"}, {"stop", "audio/stop.ogg"},     {"hop", "audio/hop.ogg"},
    {"win", "audio/win.ogg"},     {"lose", "audio/lose.ogg"},     {"button", "audio/button.ogg"},
};
inline constexpr std::string_view kMusicFile = "audio/music.ogg";

class GameSounds {
 public:
  /// The least real time between two hop sounds.
  static constexpr double kHopGap = 0.06;
  /// Vibration lengths, in milliseconds: a stop is a tick, the end of a level a buzz.
  static constexpr int kStopBuzz = 25;
  static constexpr int kWinBuzz = 80;
  static constexpr int kLoseBuzz = 200;

  /// Made by the engine (Engine::Extension).
  explicit GameSounds(engine::Engine& engine);

  /// Loads the shipped sounds into the engine's audio and applies the stored switches (the music
  /// starts if its switch is on).
  void Load();

  void SlideStep(const void* mover);
  void SlideStop(const void* mover);
  void TileHop();
  void LevelEnded(bool won);

 private:
  engine::Engine& engine_;
  // The movers that stepped in the last frame, so the first step of a slide is told from the rest.
  struct Step {
    const void* mover;
    std::int64_t frame;
  };
  std::vector<Step> steps_;
  double lastHop_ = -1.0;
};

/// Makes the current engine's GameSounds and loads them.
void InstallGameSounds(engine::Engine& engine);

namespace sounds {
// The hooks: each reaches the current engine's GameSounds, if the run installed them.
void SlideStep(const void* mover);
void SlideStop(const void* mover);
void TileHop();
void LevelEnded(bool won);
}  // namespace sounds

}  // namespace hopfill
