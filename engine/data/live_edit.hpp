#pragma once
// Live editing: while the game runs from its data folder, the files the loader has read are
// watched (their modification time and size, looked at once per interval of wall-clock time).
// A changed file is read again and checked whole:
//   - the active scene's file: every value that differs from the file's previous version is
//     applied to the live component (or object placement, active flag, component enabled flag),
//     and each component that changed hears OnAuthoringChange once; values the file did not
//     change keep what the running game made of them;
//   - a data asset's file: the changed values go to the live asset, which hears OnAuthoringChange;
//   - any other scene or template file: later loads and instances use the new version.
// A broken edit is reported with the loader's one-line message and ignored: the running scene
// and the assets keep their values, and the file's last good version stays in use.
// Objects or components added to or removed from a scene file are not built or removed live; a
// warning says the scene must be loaded again to show them.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/data/data_loader.hpp"

namespace engine {

class LiveEditor {
 public:
  /// Watches the files `loader` has read and will read. Looks at most once per
  /// `intervalSeconds` of wall-clock time when installed as a frame callback.
  explicit LiveEditor(DataLoader& loader, double intervalSeconds = 0.5);
  ~LiveEditor();
  LiveEditor(const LiveEditor&) = delete;
  LiveEditor& operator=(const LiveEditor&) = delete;

  /// Polls at the end of every frame (once the interval has passed) until destroyed.
  void Install();
  /// Looks at every watched file now; returns the number of edits applied (files taken in).
  int PollNow();
  /// How many edits were refused since the editor was made.
  [[nodiscard]] int RefusedEdits() const { return refused_; }

 private:
  struct Stamp {
    std::filesystem::file_time_type time{};
    std::uintmax_t size = 0;
  };
  bool Changed(const std::string& file);
  bool TakeIn(const std::string& file);
  void ApplySceneEdit(const std::string& file, const Json& oldDoc, const Json& newDoc);
  void ApplyAssetEdit(const std::string& file, const Json& oldDoc, const Json& newDoc);

  DataLoader& loader_;
  double interval_;
  std::chrono::steady_clock::time_point lastPoll_;
  std::map<std::string, Stamp> stamps_;
  int callback_ = 0;
  int refused_ = 0;
};

}  // namespace engine
