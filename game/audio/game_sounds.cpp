/*
 * Turns moments of play into sound effects and vibrations on the engine's audio extension. The
 * free hooks at the end find the installed GameSounds and forward to it, and it keeps just enough
 * state to play one sound per slide and to thin out bursts of hops.
 */
#include "game/audio/game_sounds.hpp"

#include <algorithm>
#include <string>

#include "engine/audio/audio.hpp"
#include "engine/core/engine.hpp"
#include "game/audio/sound_settings.hpp"

namespace hopfill {

GameSounds::GameSounds(engine::Engine& engine) : engine_(engine) {}

void GameSounds::Load() {
  auto& audio = engine_.Extension<engine::audio::Audio>();
  // The stored switches are applied before the music is loaded.
  ApplySoundSettings(audio);
  for (const SoundFile& s : kSoundEffects) audio.LoadEffect(std::string(s.name), std::string(s.file));
  audio.LoadMusic(std::string(kMusicFile));
}

// Only the address of mover is compared. At frame 10, entries stamped 9 or 10 stay and one stamped
// 8 is dropped, so its mover sounds again.
void GameSounds::SlideStep(const void* mover) {
  const std::int64_t frame = engine_.Time().Frames();
  // A mover that did not step in the frame before starts a slide now.
  std::erase_if(steps_, [frame](const Step& s) { return s.frame < frame - 1; });
  const auto it = std::find_if(steps_.begin(), steps_.end(),
                               [mover](const Step& s) { return s.mover == mover; });
  if (it == steps_.end()) {
    engine_.Extension<engine::audio::Audio>().PlayEffect("slide");
    steps_.push_back({mover, frame});
  } else {
    it->frame = frame;
  }
}

void GameSounds::SlideStop(const void* mover) {
  // Forgetting the mover makes its next step a new slide, even in the very next frame.
  std::erase_if(steps_, [mover](const Step& s) { return s.mover == mover; });
  auto& audio = engine_.Extension<engine::audio::Audio>();
  audio.PlayEffect("stop");
  audio.Vibrate(kStopBuzz);
}

void GameSounds::TileHop() {
  const double now = engine_.Time().RealTime();
  // A skipped hop leaves lastHop_ alone: of hops at 1.00, 1.03 and 1.07, the first and third
  // sound. The negative start value lets the first hop through.
  if (lastHop_ >= 0.0 && now - lastHop_ < kHopGap) return;
  lastHop_ = now;
  engine_.Extension<engine::audio::Audio>().PlayEffect("hop", 0.6f);
}

void GameSounds::LevelEnded(bool won) {
  auto& audio = engine_.Extension<engine::audio::Audio>();
  audio.PlayEffect(won ? "win" : "lose");
  audio.Vibrate(won ? kWinBuzz : kLoseBuzz);
}

void InstallGameSounds(engine::Engine& engine) { engine.Extension<GameSounds>().Load(); }

namespace sounds {

namespace {

GameSounds* Installed() {
  engine::Engine* e = engine::Engine::CurrentOrNull();
  // FindExtension only looks, so a hook does not create the sounds itself.
  return e ? e->FindExtension<GameSounds>() : nullptr;
}

}  // namespace

void SlideStep(const void* mover) {
  if (GameSounds* g = Installed()) g->SlideStep(mover);
}
void SlideStop(const void* mover) {
  if (GameSounds* g = Installed()) g->SlideStop(mover);
}
void TileHop() {
  if (GameSounds* g = Installed()) g->TileHop();
}
void LevelEnded(bool won) {
  if (GameSounds* g = Installed()) g->LevelEnded(won);
}

}  // namespace sounds

}  // namespace hopfill
