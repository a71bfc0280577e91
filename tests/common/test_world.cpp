/*
 * Steps an engine at a fixed frame time and turns queued key taps into presses lasting one frame.
 * Taps wait in a list until the input phase of the next step, where a callback set up by the
 * constructor applies them. The log is reached through static calls, so a world clears it and
 * mutes stderr when made, and its destructor turns stderr on again.
 */
#include "tests/common/test_world.hpp"

#include <cstdlib>
#include <filesystem>
#include <random>

namespace testing_world {

TestWorld::TestWorld(double frameSeconds) : frameSeconds_(frameSeconds) {
  engine::Log::SetStderrEnabled(false);
  engine::Log::Clear();
  callback_ = engine_.AddFrameCallback(engine::FramePhase::Input, [this] {
    // Releases come before presses: the other way round, a key pressed here would be released in
    // the same frame. One tap and Step(3) gives down in frame 1, up in frame 2, nothing in frame
    // 3.
    for (engine::Key k : release_) engine_.Input().ReleaseKey(k);
    release_.clear();
    for (engine::Key k : tapped_) {
      engine_.Input().PressKey(k);
      release_.push_back(k);
    }
    tapped_.clear();
  });
}

TestWorld::~TestWorld() { engine::Log::SetStderrEnabled(true); }

void TestWorld::Step(int frames) {
  for (int i = 0; i < frames; ++i) engine_.Step(frameSeconds_);
}

void TestWorld::TapKey(engine::Key key) { tapped_.push_back(key); }

void TestWorld::TapKeys(std::initializer_list<engine::Key> keys) {
  for (engine::Key k : keys) tapped_.push_back(k);
}

std::vector<engine::LogLine> TestWorld::LogLines() const { return engine::Log::Lines(); }

int TestWorld::CountLog(const std::string& text) const {
  int n = 0;
  // The text must match in full; a line that merely contains it is not counted.
  for (const auto& l : engine::Log::Lines()) n += l.text == text ? 1 : 0;
  return n;
}

engine::SceneEntry SteppedScene(std::string name,
                                std::vector<std::function<void(engine::Engine&)>> parts) {
  engine::SceneEntry entry;
  entry.name = std::move(name);
  entry.build = [parts](engine::Engine& e, engine::Scene&) {
    for (const auto& part : parts) part(e);
  };
  entry.steps = [parts](engine::Engine& e, engine::Scene&) {
    engine::SceneBuildSteps steps;
    // `part` is copied into its step, while the engine is held by reference and must outlive the
    // steps.
    for (const auto& part : parts) steps.push_back([&e, part] { part(e); });
    return steps;
  };
  return entry;
}

std::string SourceDir() {
  // Without the variable, the tests must run from the repository's root.
  if (const char* dir = std::getenv("HOPFILL_SOURCE_DIR")) return dir;
  return std::filesystem::current_path().string();
}

std::string TestData(const std::string& relative) { return SourceDir() + "/tests/data/" + relative; }

std::string MakeTempDir(const std::string& prefix) {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto path = std::filesystem::temp_directory_path() /
                (prefix + "-" + std::to_string(rd()) + std::to_string(attempt));
    // False means the folder already exists, so another random name is tried.
    if (std::filesystem::create_directory(path)) return path.string();
  }
  return (std::filesystem::temp_directory_path() / prefix).string();
}

}  // namespace testing_world
