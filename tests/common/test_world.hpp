#pragma once
// A small world for tests: an engine that steps frames at a fixed frame time, feeds keys, and
// reads the log lines written since it was made.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace testing_world {

class TestWorld {
 public:
  explicit TestWorld(double frameSeconds = 1.0 / 60.0);
  ~TestWorld();

  engine::Engine& Engine() { return engine_; }
  /// Runs `frames` frames.
  void Step(int frames = 1);
  /// Presses `key` for the next frame only (down in that frame, released before the one after).
  void TapKey(engine::Key key);
  /// Several keys going down in the same next frame.
  void TapKeys(std::initializer_list<engine::Key> keys);
  /// Lines logged since the world was made.
  [[nodiscard]] std::vector<engine::LogLine> LogLines() const;
  [[nodiscard]] int CountLog(const std::string& text) const;
  [[nodiscard]] double FrameSeconds() const { return frameSeconds_; }

 private:
  engine::Engine engine_;
  double frameSeconds_;
  std::vector<engine::Key> tapped_;
  std::vector<engine::Key> release_;
  int callback_ = 0;
};

/// A scene of the list whose build is cut into `parts`, run in order, one step each, as a data
/// file's scene is cut into objects: a direct load runs them all at once, a background load a
/// few a frame.
engine::SceneEntry SteppedScene(std::string name,
                                std::vector<std::function<void(engine::Engine&)>> parts);

/// The repository's folder (for fixtures under tests/data).
std::string SourceDir();
std::string TestData(const std::string& relative);
/// A fresh empty folder under the system's temporary folder, removed by the caller if wanted.
std::string MakeTempDir(const std::string& prefix = "hopfill-test");

}  // namespace testing_world
