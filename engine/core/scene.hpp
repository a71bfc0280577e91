#pragma once
// A scene: the objects that live and die together. The engine has one active scene and one
// scene of objects kept alive across loads.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_object.hpp"

namespace engine {

class Engine;

class Scene {
 public:
  Scene(Engine& engine, std::string name, int buildIndex)
      : engine_(&engine), name_(std::move(name)), buildIndex_(buildIndex) {}
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  [[nodiscard]] const std::string& Name() const { return name_; }
  [[nodiscard]] Engine& OwnerEngine() const { return *engine_; }
  /// Index in the scene list; -1 for a scene that is not in it.
  [[nodiscard]] int BuildIndex() const { return buildIndex_; }

  /// The objects without a parent, in the order they were created (or became roots).
  [[nodiscard]] std::vector<SceneObject*> RootObjects() const;
  /// Every object, parents before their children, siblings in order.
  [[nodiscard]] std::vector<SceneObject*> AllObjectsInHierarchyOrder() const;
  /// The object at a path of names from a root ("TileObjects/3 12"); null if none.
  [[nodiscard]] SceneObject* FindByPath(std::string_view path) const;
  [[nodiscard]] std::size_t ObjectCount() const { return objects_.size(); }

 private:
  friend class Engine;
  friend class SceneObject;
  friend class DrawList;
  Engine* engine_;
  std::string name_;
  int buildIndex_;
  // Creation order. A deque: a board adds objects by the hundred thousand, and a vector would hold
  // up to as much again in spare capacity.
  std::deque<std::unique_ptr<SceneObject>> objects_;
  std::vector<SceneObject*> roots_;
};

/// How a scene of the list is built: code that creates its objects in the given scene. Data
/// files provide builders that read a scene file.
using SceneBuilder = std::function<void(Engine&, Scene&)>;

/// The same build cut into steps of bounded work (a data file makes one object a step), run in
/// order. Running every step builds exactly what the builder builds. The steps may keep what
/// they need (the file's text, say) until the last one has run, or until they are dropped.
using SceneBuildSteps = std::vector<std::function<void()>>;
using SceneStepper = std::function<SceneBuildSteps(Engine&, Scene&)>;

struct SceneEntry {
  std::string name;
  SceneBuilder build;
  /// Optional: background loads spread these steps over frames; without it a background load
  /// runs the whole builder as its one step.
  SceneStepper steps = nullptr;
};

/// A load in the background: the scene is built, out of sight, a few steps at the end of each
/// frame, and progress is the fraction of steps done. The new scene becomes active at the end of
/// the frame in which progress reaches 1, and only then do its components' hooks run.
class AsyncLoad {
 public:
  [[nodiscard]] float Progress() const { return progress_; }
  [[nodiscard]] bool IsDone() const { return done_; }
  [[nodiscard]] int SceneIndex() const { return index_; }

 private:
  friend class Engine;
  int index_ = -1;
  int stepsPerFrame_ = 1;
  std::size_t stepsDone_ = 0;
  SceneBuildSteps steps_;
  float progress_ = 0;
  bool done_ = false;
};

}  // namespace engine
