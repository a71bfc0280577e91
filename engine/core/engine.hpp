#pragma once
// One instance of the engine: its clocks, input, scenes, routines, data assets and the frame.
//
// The frame, one Step(dt) call:
//   1. input: the source fills this frame's input state
//   2. OnStart for components that have not started (also those created by other starts)
//   3. fixed steps for the scaled time built up (OnFixedUpdate, then the fixed-step callbacks)
//   4. OnUpdate
//   5. routines whose wait has ended resume
//   6. tweens advance (the Tweens callbacks)
//   7. OnLateUpdate, then drawing (the Draw callbacks)
//   8. routines waiting for the end of the frame resume
//   9. what was destroyed goes; a scene load that was asked for happens
// What a hook, a routine or a frame callback throws is caught where the engine calls it: the first
// failure of each one is logged as an error naming the object's path, the component's type and
// the hook, repeats only raise its count, and the frame goes on (HookFailures counts them all).
// Game code reaches the running engine through Engine::Current() and the static accessors of
// Time and Input. Creating an Engine makes it current; destroying it clears that.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/data_asset.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input_state.hpp"
#include "engine/routine/scheduler.hpp"

namespace engine {

class DrawList;

/// An object template: code that builds one object (and its children) in a scene and returns its
/// root. Data files provide templates read from files.
struct ObjectTemplate {
  std::string name;
  std::function<SceneObject&(Engine&, Scene&)> build;
};

enum class FramePhase { Input, FixedStep, Tweens, Draw, EndOfFrame };

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  [[nodiscard]] static Engine& Current();
  [[nodiscard]] static Engine* CurrentOrNull();

  // ---- the frame ----------------------------------------------------------------------------
  /// Runs one frame of `frameSeconds` real seconds (scaled by the time scale for game time).
  void Step(double frameSeconds);
  /// Calls `callback` at `phase` of every frame, in the order added. Returns an id for Remove.
  int AddFrameCallback(FramePhase phase, std::function<void()> callback);
  void RemoveFrameCallback(int id);
  /// Asks the run to stop after this frame; OnQuit runs for every component then.
  void RequestQuit() { quitRequested_ = true; }
  [[nodiscard]] bool QuitRequested() const { return quitRequested_; }
  /// Runs OnQuit on every component and data asset (once).
  void NotifyQuit();

  [[nodiscard]] engine::Time& Time() { return time_; }
  [[nodiscard]] InputState& Input() { return input_; }
  void SetInputSource(std::unique_ptr<InputSource> source) { inputSource_ = std::move(source); }
  [[nodiscard]] InputSource* GetInputSource() const { return inputSource_.get(); }
  [[nodiscard]] RoutineScheduler& Routines() { return routines_; }
  [[nodiscard]] engine::Random& Random() { return random_; }

  // ---- objects ------------------------------------------------------------------------------
  /// A new empty object in the active scene (or under `parent`, in the parent's scene).
  SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
  /// Builds a template at a world position and rotation; hooks run once the whole template is
  /// built (OnCreate and OnEnable of each component in creation order).
  SceneObject& Instantiate(const ObjectTemplate& tmpl, const Vec3& position,
                           const Quat& rotation = QuatIdentity(), Transform* parent = nullptr);
  /// Destroys the object and its children at the end of the frame.
  void Destroy(SceneObject& object);
  /// Destroys one component at the end of the frame.
  void Destroy(Component& component);
  /// Destroys at once (tools and tests only: never while the engine walks its lists).
  void DestroyImmediate(SceneObject& object);
  /// Moves the object's root (with its children) to the scene that survives loads. An object
  /// always belongs to its root's scene: one given a parent in the other scene moves there.
  void DontDestroyOnLoad(SceneObject& object);
  /// Tells a component that one of its fields was changed by an authoring tool or a data edit.
  void NotifyAuthoringChange(Component& component);
  void NotifyAuthoringChange(DataAsset& asset);

  /// Within a construction scope, added components wait for their OnCreate / OnEnable until the
  /// outermost scope closes, so a loader can set their fields first.
  class ConstructionScope {
   public:
    explicit ConstructionScope(Engine& e) : e_(e) { ++e_.constructionDepth_; }
    ~ConstructionScope() { e_.EndConstruction(); }
    ConstructionScope(const ConstructionScope&) = delete;
    ConstructionScope& operator=(const ConstructionScope&) = delete;

   private:
    Engine& e_;
  };

  /// The first live component of type T in the active or the kept-alive scene.
  template <typename T>
  [[nodiscard]] T* FindObjectOfType() const;
  template <typename T>
  [[nodiscard]] std::vector<T*> FindObjectsOfType() const;

  // ---- scenes -------------------------------------------------------------------------------
  void SetSceneList(std::vector<SceneEntry> scenes);
  [[nodiscard]] int SceneCount() const { return static_cast<int>(sceneList_.size()); }
  [[nodiscard]] const std::vector<SceneEntry>& SceneList() const { return sceneList_; }
  /// Loads the scene at `index` at the end of this frame (or at once when no frame is running
  /// and `immediate` is true). An index outside the list is refused with an error line.
  void LoadScene(int index);
  /// Loads and activates a scene now, outside a frame (start-up and tests).
  void LoadSceneNow(int index);
  /// Plays a scene that is not in the list (a single scene file); its index is -1.
  void LoadSceneNow(const SceneEntry& entry);
  /// Loads in the background: at the end of this frame and of each one after, up to
  /// `stepsPerFrame` steps of the scene's build run (objects of a data file, see SceneEntry).
  /// The scene being built is in no list, so nothing finds, updates or draws it, and no hook of
  /// its components runs until it becomes active, at the end of the frame whose steps finish
  /// it; then the old scene goes and the hooks run as after a direct load. A direct load asked
  /// for meanwhile wins, and the half-built scene is dropped without its hooks. A second
  /// background load replaces the first the same way.
  std::shared_ptr<const AsyncLoad> LoadSceneAsync(int index,
                                                  int stepsPerFrame = kBackgroundStepsPerFrame);
  /// A shipped game scene is about a hundred objects: a few a frame lets a loading bar fill.
  static constexpr int kBackgroundStepsPerFrame = 4;
  /// False from the moment a scene becomes active until the next frame has run its starts
  /// (OnStart of the components it begins with). A window draws only a started scene, so the
  /// last frame of the old scene stays up until the new one has built what it shows.
  [[nodiscard]] bool ActiveSceneStarted() const { return activeSceneStarted_; }
  /// Whether the active scene was played alone (LoadSceneNow(entry)), not from the list.
  [[nodiscard]] bool PlaysSceneAlone() const { return sceneAlone_ != nullptr; }
  /// Loads the scene played alone again at the end of this frame (at once outside a frame), as
  /// LoadScene does for a scene of the list. Without one it does nothing and returns false.
  bool ReloadSceneAlone();
  [[nodiscard]] Scene& ActiveScene() { return *active_; }
  [[nodiscard]] const Scene& ActiveScene() const { return *active_; }
  [[nodiscard]] int ActiveSceneIndex() const { return active_->BuildIndex(); }
  [[nodiscard]] Scene& KeptScene() { return *kept_; }
  [[nodiscard]] const Scene& KeptScene() const { return *kept_; }

  // ---- data assets --------------------------------------------------------------------------
  /// Takes ownership of an asset under `key` (its file, normally), enables it, and returns it.
  /// A second asset under the same key replaces nothing: the first one is returned.
  DataAsset& AddAsset(const std::string& key, std::unique_ptr<DataAsset> asset);
  [[nodiscard]] DataAsset* FindAsset(const std::string& key) const;
  [[nodiscard]] const std::map<std::string, std::unique_ptr<DataAsset>>& Assets() const {
    return assets_;
  }

  // ---- drawing ------------------------------------------------------------------------------
  /// The renderers and draw-pass components of every scene, kept from now on as they come and
  /// go (made on the first call: a run that never draws pays nothing for it).
  [[nodiscard]] DrawList& Drawn();

  // ---- used by SceneObject and Component ------------------------------------------------------
  /// A listed component is being deleted: it leaves the draw list.
  void Unlist(Component& c);
  void ComponentAttached(Component& c);
  void ObjectActivationChanged(SceneObject& root, bool wasActive);
  void ComponentEnabledChanged(Component& c, bool enabled);
  // For the draw list and the cameras: a renderer's material or mesh changed; an object's
  // placement changed (the first time since the draw list followed); a moved object went; a
  // parent changed.
  void RendererChanged(const Component& c);
  void ObjectMoved(SceneObject& o);
  void ObjectGone(const SceneObject& o);
  void HierarchyChanged();
  // An object belongs to its root's scene: `top` and everything below it go to `to` (an object
  // given a parent in another scene, a root kept across loads).
  void MoveToScene(SceneObject& top, Scene& to);
  void CameraGone(Component& c) { std::erase(cameras_, &c); }
  /// Every camera attached to an object and not yet deleted, in the order they were made.
  [[nodiscard]] std::span<Component* const> Cameras() const { return cameras_; }
  [[nodiscard]] bool InFrame() const { return inFrame_; }

  // ---- errors inside the frame --------------------------------------------------------------
  /// Runs one hook of `c`, named `hook` in the log. What it throws is caught: the first failure
  /// of that hook of that component is logged with the object's path, the component's type and
  /// the hook; repeats only raise its count (logged at 10, 100, 1000, ... and at quit).
  template <typename F>
  void CallHook(Component& c, const char* hook, F&& call) {
    try {
      std::forward<F>(call)();
    } catch (...) {
      HookFailed(c, hook);
    }
  }
  /// The same for a hook of a data asset (named by its file).
  template <typename F>
  void CallAssetHook(DataAsset& asset, const char* hook, F&& call) {
    try {
      std::forward<F>(call)();
    } catch (...) {
      AssetHookFailed(asset, hook);
    }
  }
  /// Only inside a catch block: logs and counts the exception being handled as a failure of
  /// `hook` of `c` ("a routine" for a routine it hosts).
  void HookFailed(const Component& c, std::string_view hook);
  void AssetHookFailed(const DataAsset& asset, std::string_view hook);
  /// The same for a callback an engine library calls (a tween's completion callback, ...), named
  /// by `where` ("The completion callback of a tween"); repeats of one `where` are counted.
  void CallbackFailed(std::string_view where);
  /// Hooks, routines and frame callbacks that failed in this engine's life, repeats included.
  [[nodiscard]] std::uint64_t HookFailures() const { return hookFailures_; }

  // ---- extensions ---------------------------------------------------------------------------
  /// A service of another engine library (the tween system, ...) that lives as long as this
  /// engine: one per type, made on first use as `T(Engine&)`. Extensions are destroyed in the
  /// reverse order of their making, before the scenes go; while one is being destroyed it is no
  /// longer found.
  template <typename T>
  T& Extension();
  /// The extension of type T if one was made; null otherwise.
  template <typename T>
  [[nodiscard]] T* FindExtension() const;

 private:
  void RunStarts();
  void RunHook(std::vector<Component*>& list, void (Component::*hook)(), const char* name);
  void Failed(const std::string& key, const std::function<std::string()>& where);
  void RunCallbacks(FramePhase phase);
  void FlushDestroyed();
  void ApplyPendingLoad();
  void ActivateScene(int index, const SceneBuilder& build, const std::string& name);
  void StepBackgroundLoad();
  void DropBackgroundLoad();
  /// Where objects made without a parent go: the scene a background step builds, else the
  /// active one.
  [[nodiscard]] Scene& TargetScene() { return buildTarget_ ? *buildTarget_ : *active_; }
  void EndConstruction();
  void Awaken(Component& c);
  /// Outside a frame a destroy takes effect at once, unless a construction scope is open or
  /// components are being woken (their hooks are still on the stack).
  [[nodiscard]] bool CanDestroyNow() const {
    return !inFrame_ && constructionDepth_ == 0 && awakening_ == 0;
  }
  void EnableComponent(Component& c);
  void DisableComponent(Component& c);
  /// Runs OnCreate / OnEnable / OnDisable as needed so the component's state matches `shouldRun`.
  void SyncEnabled(Component& c, bool shouldRun);
  void DestroyNow(SceneObject& object);
  void DestroyComponentNow(Component& c);
  void RemoveFromLists(Component& c);
  void InsertSorted(std::vector<Component*>& list, Component& c);
  void ForEachObject(const std::function<void(SceneObject&)>& fn) const;

  engine::Time time_;
  InputState input_;
  std::unique_ptr<InputSource> inputSource_;
  RoutineScheduler routines_{time_};
  engine::Random random_;

  std::vector<SceneEntry> sceneList_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> kept_;
  int pendingLoad_ = -1;
  bool pendingAloneReload_ = false;
  std::unique_ptr<SceneEntry> sceneAlone_;  // the entry of a scene played alone
  bool activeSceneStarted_ = true;
  std::shared_ptr<AsyncLoad> asyncLoad_;
  std::unique_ptr<Scene> staged_;           // the scene a background load builds
  std::vector<Component*> stagedAwake_;     // its components, woken when it becomes active
  Scene* buildTarget_ = nullptr;            // set while a background step runs

  std::vector<Component*> startQueue_;
  std::vector<Component*> updateList_, fixedList_, lateList_;
  std::vector<Component*> awakeQueue_;
  std::vector<SceneObject*> destroyObjects_;
  std::vector<Component*> destroyComponents_;
  int constructionDepth_ = 0;
  int awakening_ = 0;  // Awaken / EndConstruction calls on the stack
  std::uint64_t nextSerial_ = 1;

  struct Callback {
    int id;
    FramePhase phase;
    std::function<void()> fn;
  };
  std::vector<Callback> callbacks_;
  int nextCallbackId_ = 1;

  std::map<std::string, std::unique_ptr<DataAsset>> assets_;
  struct ExtensionSlot {
    TypeId type;
    std::unique_ptr<void, void (*)(void*)> object;
  };
  std::vector<ExtensionSlot> extensions_;
  struct FailureSite {
    std::string where;  // "OnUpdate of Thrower on \"Box/Lid\""
    std::uint64_t count = 0;
    std::uint64_t logged = 0;  // the count last written to the log
  };
  std::map<std::string, FailureSite> failures_;  // by component serial (or asset) and hook
  std::uint64_t hookFailures_ = 0;
  std::unique_ptr<DrawList> drawList_;
  std::vector<Component*> cameras_;
  double fixedAccumulator_ = 0;
  bool inFrame_ = false;
  bool quitRequested_ = false;
  bool quitNotified_ = false;
  bool listsDirty_ = false;
};

template <typename T>
T& Engine::Extension() {
  if (T* found = FindExtension<T>()) return *found;
  auto* made = new T(*this);
  extensions_.push_back({TypeIdOf<T>(), {made, [](void* p) { delete static_cast<T*>(p); }}});
  return *made;
}

template <typename T>
T* Engine::FindExtension() const {
  for (const ExtensionSlot& slot : extensions_) {
    if (slot.type == TypeIdOf<T>()) return static_cast<T*>(slot.object.get());
  }
  return nullptr;
}

template <typename T>
T* Engine::FindObjectOfType() const {
  for (const Scene* s : {active_.get(), kept_.get()}) {
    for (SceneObject* o : s->AllObjectsInHierarchyOrder()) {
      if (!o->ActiveInHierarchy()) continue;
      if (T* t = o->GetComponent<T>()) return t;
    }
  }
  return nullptr;
}

template <typename T>
std::vector<T*> Engine::FindObjectsOfType() const {
  std::vector<T*> out;
  for (const Scene* s : {active_.get(), kept_.get()}) {
    for (SceneObject* o : s->AllObjectsInHierarchyOrder()) {
      if (!o->ActiveInHierarchy()) continue;
      auto found = o->GetComponents<T>();
      out.insert(out.end(), found.begin(), found.end());
    }
  }
  return out;
}

}  // namespace engine
