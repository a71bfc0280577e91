#pragma once
// An audio backend for tests: it plays nothing and writes down what it was asked, in order
// ("effect slide 1", "music 0.35", "stop music", "vibrate 25"). Files named in `broken` fail to
// load, as a damaged or missing one would.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/audio/audio.hpp"
#include "engine/core/engine.hpp"

namespace testing_audio {

class RecordingBackend final : public engine::audio::AudioBackend {
 public:
  explicit RecordingBackend(std::vector<std::string>& calls, std::set<std::string> broken = {})
      : calls_(calls), broken_(std::move(broken)) {}

  bool LoadEffect(const std::string& name, const std::string& file) override {
    return Load(file) && (calls_.push_back("load " + name), true);
  }
  bool LoadMusic(const std::string& file) override {
    return Load(file) && (calls_.push_back("load music"), true);
  }
  void PlayEffect(const std::string& name, float volume) override {
    calls_.push_back(fmt::format("effect {} {}", name, volume));
  }
  void PlayMusic(float volume) override { calls_.push_back(fmt::format("music {}", volume)); }
  void StopMusic() override { calls_.push_back("stop music"); }
  void Vibrate(int ms) override { calls_.push_back(fmt::format("vibrate {}", ms)); }
  [[nodiscard]] std::string Error() const override { return "no such file"; }

 private:
  bool Load(const std::string& file) {
    for (const std::string& b : broken_) {
      if (file.size() >= b.size() && file.compare(file.size() - b.size(), b.size(), b) == 0) {
        return false;
      }
    }
    return true;
  }
  std::vector<std::string>& calls_;
  std::set<std::string> broken_;
};

/// Gives `engine` a recording backend writing into `calls`; returns the engine's audio.
inline engine::audio::Audio& Record(engine::Engine& engine, std::vector<std::string>& calls,
                                    std::set<std::string> broken = {}) {
  auto& audio = engine.Extension<engine::audio::Audio>();
  audio.SetBackend(std::make_unique<RecordingBackend>(calls, std::move(broken)));
  return audio;
}

}  // namespace testing_audio
