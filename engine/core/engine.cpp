#include "engine/core/engine.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <deque>
#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "engine/core/draw_list.hpp"
#include "engine/core/log.hpp"

namespace engine {
namespace {
Engine* gCurrent = nullptr;

/// The class name of a component or asset as written in code, without its namespaces
/// ("hopfill::MapGeneration" -> "MapGeneration"), as the data files name types.
std::string TypeNameOf(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  const auto angle = name.find('<');
  const auto colons = name.rfind("::", angle);
  if (colons != std::string::npos) name.erase(0, colons + 2);
  return name;
}

/// The message of the exception being handled.
std::string CurrentErrorText() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an exception that is not a std::exception";
  }
}

bool IsPowerOfTen(std::uint64_t n) {
  while (n >= 10 && n % 10 == 0) n /= 10;
  return n == 1;
}

const char* PhaseName(FramePhase phase) {
  switch (phase) {
    case FramePhase::Input: return "input";
    case FramePhase::FixedStep: return "fixed step";
    case FramePhase::Tweens: return "tweens";
    case FramePhase::Draw: return "draw";
    case FramePhase::EndOfFrame: return "end of frame";
  }
  return "?";
}

/// Clears the in-frame flag however the frame ends.
struct FrameScope {
  bool& inFrame;
  explicit FrameScope(bool& flag) : inFrame(flag) { inFrame = true; }
  ~FrameScope() { inFrame = false; }
  FrameScope(const FrameScope&) = delete;
  FrameScope& operator=(const FrameScope&) = delete;
};

}  // namespace

Engine::Engine()
    : active_(std::make_unique<Scene>(*this, "Untitled", -1)),
      kept_(std::make_unique<Scene>(*this, "KeptAlive", -1)) {
  gCurrent = this;
}

Engine::~Engine() {
  routines_.StopEverything();
  // Extensions go first, newest first, each taken off the list before it is destroyed.
  while (!extensions_.empty()) {
    ExtensionSlot slot = std::move(extensions_.back());
    extensions_.pop_back();
  }
  drawList_.reset();  // before the objects, which would leave it one by one
  // Objects go without their hooks: the run is over. References see them as destroyed.
  staged_.reset();
  active_.reset();
  kept_.reset();
  assets_.clear();
  if (gCurrent == this) gCurrent = nullptr;
}

Engine& Engine::Current() {
  HOPFILL_ASSERT(gCurrent != nullptr, "No engine is running: create an engine::Engine first");
  return *gCurrent;
}

Engine* Engine::CurrentOrNull() { return gCurrent; }

// ---- the frame --------------------------------------------------------------------------------

void Engine::Step(double frameSeconds) {
  gCurrent = this;
  FrameScope frame(inFrame_);
  time_.BeginFrame(frameSeconds);

  // 1. input
  input_.BeginFrame();
  if (inputSource_ && !inputSource_->Poll(time_.Frames(), input_)) RequestQuit();
  input_.ResolvePrimaryTouch();
  RunCallbacks(FramePhase::Input);

  // 2. starts
  RunStarts();

  // 3. fixed steps; at most a handful per frame so a long frame cannot snowball
  fixedAccumulator_ += static_cast<double>(time_.FrameDelta());
  const double fixed = static_cast<double>(time_.FixedDelta());
  int steps = 0;
  while (fixedAccumulator_ >= fixed && steps < 16) {
    time_.BeginFixedStep();
    RunHook(fixedList_, &Component::OnFixedUpdate, "OnFixedUpdate");
    RunCallbacks(FramePhase::FixedStep);
    time_.EndFixedStep();
    fixedAccumulator_ -= fixed;
    ++steps;
  }
  if (steps == 16) fixedAccumulator_ = 0;

  // 4. update
  RunHook(updateList_, &Component::OnUpdate, "OnUpdate");
  // 5. routines
  routines_.ResumeReady();
  // 6. tweens
  RunCallbacks(FramePhase::Tweens);
  // 7. late update and drawing
  RunHook(lateList_, &Component::OnLateUpdate, "OnLateUpdate");
  RunCallbacks(FramePhase::Draw);
  // 8. end of frame
  routines_.ResumeEndOfFrame();
  RunCallbacks(FramePhase::EndOfFrame);
  // 9. destroys, then a scene load
  FlushDestroyed();
  ApplyPendingLoad();
}

int Engine::AddFrameCallback(FramePhase phase, std::function<void()> callback) {
  const int id = nextCallbackId_++;
  callbacks_.push_back({id, phase, std::move(callback)});
  return id;
}

void Engine::RemoveFrameCallback(int id) {
  for (auto& c : callbacks_) {
    if (c.id == id) c.fn = nullptr;  // compacted lazily: callbacks may remove themselves
  }
}

void Engine::RunCallbacks(FramePhase phase) {
  for (std::size_t i = 0; i < callbacks_.size(); ++i) {
    if (callbacks_[i].phase == phase && callbacks_[i].fn) {
      auto fn = callbacks_[i].fn;  // a copy: the callback may add callbacks
      try {
        fn();
      } catch (...) {
        Failed(fmt::format("callback#{}", callbacks_[i].id),
               [phase] { return fmt::format("A frame callback ({})", PhaseName(phase)); });
      }
    }
  }
  std::erase_if(callbacks_, [](const Callback& c) { return !c.fn; });
}

void Engine::RunStarts() {
  while (!startQueue_.empty()) {
    std::vector<Component*> batch;
    batch.swap(startQueue_);
    std::stable_sort(batch.begin(), batch.end(), [](const Component* a, const Component* b) {
      if (a->executionOrder_ != b->executionOrder_) return a->executionOrder_ < b->executionOrder_;
      return a->serial_ < b->serial_;
    });
    for (Component* c : batch) {
      if (!c) continue;  // destroyed while queued
      c->startQueued_ = false;
      if (c->destroyQueued_ || c->started_ || !c->IsActiveAndEnabled()) continue;
      c->started_ = true;
      if (c->hooks_ & kHookUpdate) InsertSorted(updateList_, *c);
      if (c->hooks_ & kHookFixedUpdate) InsertSorted(fixedList_, *c);
      if (c->hooks_ & kHookLateUpdate) InsertSorted(lateList_, *c);
      CallHook(*c, "OnStart", [c] { c->OnStart(); });
    }
  }
}

void Engine::InsertSorted(std::vector<Component*>& list, Component& c) {
  auto pos = std::upper_bound(list.begin(), list.end(), &c, [](const Component* a, const Component* b) {
    if (a->executionOrder_ != b->executionOrder_) return a->executionOrder_ < b->executionOrder_;
    return a->serial_ < b->serial_;
  });
  list.insert(pos, &c);
}

void Engine::RunHook(std::vector<Component*>& list, void (Component::*hook)(), const char* name) {
  // Index-based: nothing is inserted during a walk (starts only run in RunStarts) and removals
  // only happen when the frame flushes its destroys.
  for (std::size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    if (c->destroyQueued_ || !c->IsActiveAndEnabled()) continue;
    try {
      (c->*hook)();
    } catch (...) {
      HookFailed(*c, name);
    }
  }
}

void Engine::HookFailed(const Component& c, std::string_view hook) {
  Failed(fmt::format("{}#{}", c.serial_, hook), [&] {
    return fmt::format("{} of {} on \"{}\"", hook, TypeNameOf(typeid(c)), c.Transform().Path());
  });
}

void Engine::AssetHookFailed(const DataAsset& asset, std::string_view hook) {
  Failed(fmt::format("asset{}#{}", static_cast<const void*>(&asset), hook), [&] {
    const std::string& file = asset.SourceFile();
    return fmt::format("{} of the data asset {} \"{}\"", hook, TypeNameOf(typeid(asset)),
                       file.empty() ? asset.Name() : file);
  });
}

void Engine::CallbackFailed(std::string_view where) {
  Failed(fmt::format("callback:{}", where), [where] { return std::string(where); });
}

void Engine::Failed(const std::string& key, const std::function<std::string()>& where) {
  const std::string what = CurrentErrorText();
  ++hookFailures_;
  FailureSite& site = failures_[key];
  ++site.count;
  if (site.count == 1) {
    site.where = where();
    site.logged = 1;
    Log::Error("{} failed: {}", site.where, what);
  } else if (IsPowerOfTen(site.count)) {
    site.logged = site.count;
    Log::Error("{} has failed {} times", site.where, site.count);
  }
}

void Engine::NotifyQuit() {
  if (quitNotified_) return;
  quitNotified_ = true;
  ForEachObject([this](SceneObject& o) {
    for (auto& c : o.components_) {
      if (c->created_ && !c->destroyQueued_) CallHook(*c, "OnQuit", [&c] { c->OnQuit(); });
    }
  });
  // The repeats that the log has not counted yet.
  for (auto& [key, site] : failures_) {
    if (site.count == site.logged) continue;
    site.logged = site.count;
    Log::Error("{} has failed {} times", site.where, site.count);
  }
}

// ---- objects ----------------------------------------------------------------------------------

SceneObject& Engine::CreateObject(std::string name, Transform* parent) {
  Scene& scene = parent ? parent->Object().OwnerScene() : TargetScene();
  auto object = std::make_unique<SceneObject>(scene, std::move(name));
  SceneObject& ref = *object;
  scene.objects_.push_back(std::move(object));
  scene.roots_.push_back(&ref);
  if (parent) ref.Transform().SetParent(parent, false);
  return ref;
}

SceneObject& Engine::Instantiate(const ObjectTemplate& tmpl, const Vec3& position,
                                 const Quat& rotation, Transform* parent) {
  HOPFILL_ASSERT(static_cast<bool>(tmpl.build), "Instantiate() got a template without a builder");
  ConstructionScope scope(*this);
  SceneObject& root = tmpl.build(*this, parent ? parent->Object().OwnerScene() : TargetScene());
  if (parent) root.Transform().SetParent(parent, true);
  root.Transform().SetPosition(position);
  root.Transform().SetRotation(rotation);
  return root;
}

void Engine::Destroy(SceneObject& object) {
  if (object.destroyQueued_) return;
  // Mark the whole subtree so lookups stop finding it at once.
  std::vector<Transform*> stack{&object.Transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    t->Object().destroyQueued_ = true;
    for (Transform* c : t->Children()) stack.push_back(c);
  }
  destroyObjects_.push_back(&object);
  if (CanDestroyNow()) FlushDestroyed();
}

void Engine::Destroy(Component& component) {
  if (component.destroyQueued_) return;
  component.destroyQueued_ = true;
  destroyComponents_.push_back(&component);
  if (CanDestroyNow()) FlushDestroyed();
}

void Engine::DestroyImmediate(SceneObject& object) {
  Destroy(object);
  FlushDestroyed();
}

void Engine::DontDestroyOnLoad(SceneObject& object) {
  Transform* rootT = object.Transform().Root();
  SceneObject& root = rootT->Object();
  if (&root.OwnerScene() == kept_.get()) return;
  Scene& from = root.OwnerScene();
  std::vector<SceneObject*> moving;
  std::vector<Transform*> stack{rootT};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    moving.push_back(&t->Object());
    for (Transform* c : t->Children()) stack.push_back(c);
  }
  for (SceneObject* o : moving) {
    auto it = std::find_if(from.objects_.begin(), from.objects_.end(),
                           [o](const auto& p) { return p.get() == o; });
    if (it == from.objects_.end()) continue;
    kept_->objects_.push_back(std::move(*it));
    from.objects_.erase(it);
    o->scene_ = kept_.get();
  }
  std::erase(from.roots_, &root);
  kept_->roots_.push_back(&root);
}

void Engine::NotifyAuthoringChange(Component& component) {
  if (component.created_ && !component.destroyQueued_) {
    CallHook(component, "OnAuthoringChange", [&component] { component.OnAuthoringChange(); });
  }
}

void Engine::NotifyAuthoringChange(DataAsset& asset) {
  CallAssetHook(asset, "OnAuthoringChange", [&asset] { asset.OnAuthoringChange(); });
}

void Engine::EndConstruction() {
  if (--constructionDepth_ > 0) return;
  // Awaken in creation order; a component added by an OnCreate lands at the end of the queue.
  // What the hooks destroy waits until the queue has been walked.
  ++awakening_;
  for (std::size_t i = 0; i < awakeQueue_.size(); ++i) {
    Component* c = awakeQueue_[i];
    if (!c || c->destroyQueued_ || c->created_) continue;
    if (c->Object().ActiveInHierarchy()) Awaken(*c);
  }
  awakeQueue_.clear();
  --awakening_;
  if (CanDestroyNow()) FlushDestroyed();
}

void Engine::ComponentAttached(Component& c) {
  c.serial_ = nextSerial_++;
  if (drawList_ && (c.hooks_ & (kListRenderer | kListDrawPass))) drawList_->Add(c);
  if (constructionDepth_ > 0) {
    awakeQueue_.push_back(&c);
    return;
  }
  if (c.Object().ActiveInHierarchy()) Awaken(c);
}

void Engine::Awaken(Component& c) {
  // A hook that destroys its own object (a duplicate single instance does) must not free the
  // component while it is still being woken: the destroy waits until the hooks are done.
  ++awakening_;
  c.created_ = true;
  CallHook(c, "OnCreate", [&c] { c.OnCreate(); });
  if (!c.destroyQueued_ && c.IsActiveAndEnabled() && !c.enabledCalled_) EnableComponent(c);
  --awakening_;
  if (CanDestroyNow()) FlushDestroyed();
}

void Engine::EnableComponent(Component& c) {
  c.enabledCalled_ = true;
  CallHook(c, "OnEnable", [&c] { c.OnEnable(); });
  if (!c.started_ && !c.startQueued_ && !c.destroyQueued_) {
    c.startQueued_ = true;
    startQueue_.push_back(&c);
  }
}

void Engine::DisableComponent(Component& c) {
  if (!c.enabledCalled_) return;
  c.enabledCalled_ = false;
  CallHook(c, "OnDisable", [&c] { c.OnDisable(); });
}

void Engine::ObjectActivationChanged(SceneObject& root, bool /*wasActive*/) {
  // Pools switch thousands of objects on and off a frame: the walk's stacks are kept and reused
  // (one per nesting level, since a hook may switch other objects), so that allocates nothing.
  thread_local std::deque<std::vector<Transform*>> stacks;
  thread_local std::size_t depth = 0;
  if (stacks.size() <= depth) stacks.emplace_back();
  std::vector<Transform*>& stack = stacks[depth];
  struct Level {
    std::size_t& d;
    std::vector<Transform*>& s;
    ~Level() {
      s.clear();
      --d;
    }
  } level{++depth, stack};
  stack.push_back(&root.Transform());
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    SceneObject& o = t->Object();
    const bool active = o.ActiveInHierarchy();
    // Index-based: a hook may add components to this object.
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
      Component& c = *o.components_[i];
      if (c.destroyQueued_) continue;
      SyncEnabled(c, active && c.enabled_);
      if (!active) routines_.StopAll(c);
    }
    const auto& children = t->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }
}

void Engine::ComponentEnabledChanged(Component& c, bool enabled) {
  if (c.destroyQueued_) return;
  SyncEnabled(c, enabled && c.Object().ActiveInHierarchy());
}

void Engine::SyncEnabled(Component& c, bool shouldRun) {
  if (shouldRun && !c.enabledCalled_) {
    if (!c.created_) {
      if (constructionDepth_ == 0) Awaken(c);  // a construction scope awakens it when it ends
    } else {
      EnableComponent(c);
    }
  } else if (!shouldRun && c.enabledCalled_) {
    DisableComponent(c);
  }
}

void Engine::DestroyComponentNow(Component& c) {
  DisableComponent(c);
  if (c.created_) CallHook(c, "OnDestroy", [&c] { c.OnDestroy(); });
  routines_.StopAll(c);
  c.MarkDead();
}

void Engine::DestroyNow(SceneObject& object) {
  std::vector<SceneObject*> subtree;
  std::vector<Transform*> stack{&object.Transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    subtree.push_back(&t->Object());
    t->Object().destroyQueued_ = true;
    const auto& children = t->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }
  for (SceneObject* o : subtree) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      c.destroyQueued_ = true;
      DestroyComponentNow(c);
    }
    o->MarkDead();
  }
}

void Engine::FlushDestroyed() {
  bool any = false;
  // OnDestroy may destroy more; keep going until nothing is left.
  while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
    any = true;
    std::vector<Component*> comps;
    comps.swap(destroyComponents_);
    for (Component* c : comps) {
      if (c->IsAlive()) DestroyComponentNow(*c);
    }
    std::vector<SceneObject*> objs;
    objs.swap(destroyObjects_);
    for (SceneObject* o : objs) {
      if (o->IsAlive()) DestroyNow(*o);
    }
  }
  if (!any) return;

  auto dead = [](const Component* c) { return c == nullptr || !c->IsAlive(); };
  std::erase_if(updateList_, dead);
  std::erase_if(fixedList_, dead);
  std::erase_if(lateList_, dead);
  std::erase_if(startQueue_, dead);
  std::erase_if(awakeQueue_, dead);

  for (Scene* scene : {active_.get(), kept_.get()}) {
    // Detach the dead from their living parents before anything is freed.
    for (auto& o : scene->objects_) {
      if (!o->IsAlive()) {
        Transform* parent = o->Transform().Parent();
        if (parent && parent->Object().IsAlive()) o->Transform().DetachFromParent();
      } else {
        o->components_.EraseIf([](const Component* c) { return !c->IsAlive(); });
      }
    }
    std::erase_if(scene->roots_, [](const SceneObject* o) { return !o->IsAlive(); });
    std::erase_if(scene->objects_, [](const auto& o) { return !o->IsAlive(); });
  }
}

void Engine::ForEachObject(const std::function<void(SceneObject&)>& fn) const {
  for (const Scene* s : {active_.get(), kept_.get()}) {
    for (SceneObject* o : s->AllObjectsInHierarchyOrder()) fn(*o);
  }
}

// ---- scenes -----------------------------------------------------------------------------------

void Engine::SetSceneList(std::vector<SceneEntry> scenes) { sceneList_ = std::move(scenes); }

void Engine::LoadScene(int index) {
  if (index < 0 || index >= SceneCount()) {
    Log::Error("Scene index {} is not in the scene list ({} scenes)", index, SceneCount());
    return;
  }
  pendingLoad_ = index;
  if (!inFrame_) ApplyPendingLoad();
}

void Engine::LoadSceneNow(int index) {
  if (index < 0 || index >= SceneCount()) {
    Log::Error("Scene index {} is not in the scene list ({} scenes)", index, SceneCount());
    return;
  }
  const SceneEntry& e = sceneList_[static_cast<std::size_t>(index)];
  ActivateScene(index, e.build, e.name);
}

void Engine::LoadSceneNow(const SceneEntry& entry) { ActivateScene(-1, entry.build, entry.name); }

std::shared_ptr<const AsyncLoad> Engine::LoadSceneAsync(int index, int stepsPerFrame) {
  auto load = std::make_shared<AsyncLoad>();
  load->index_ = index;
  if (index < 0 || index >= SceneCount()) {
    Log::Error("Scene index {} is not in the scene list ({} scenes)", index, SceneCount());
    load->done_ = true;
    return load;
  }
  if (asyncLoad_) DropBackgroundLoad();
  const SceneEntry& entry = sceneList_[static_cast<std::size_t>(index)];
  staged_ = std::make_unique<Scene>(*this, entry.name, index);
  load->stepsPerFrame_ = std::max(1, stepsPerFrame);
  if (entry.steps) {
    load->steps_ = entry.steps(*this, *staged_);
  } else if (entry.build) {
    load->steps_.push_back([this, build = entry.build] { build(*this, *staged_); });
  }
  asyncLoad_ = load;
  return load;
}

void Engine::ApplyPendingLoad() {
  if (asyncLoad_ && pendingLoad_ < 0) StepBackgroundLoad();
  if (pendingLoad_ >= 0) {
    const int index = pendingLoad_;
    pendingLoad_ = -1;
    LoadSceneNow(index);  // a direct load wins over one in the background
  }
}

void Engine::StepBackgroundLoad() {
  const std::shared_ptr<AsyncLoad> load = asyncLoad_;
  const std::size_t total = load->steps_.size();
  const std::size_t end =
      std::min(total, load->stepsDone_ + static_cast<std::size_t>(load->stepsPerFrame_));
  {
    // The steps' components queue as in any construction, then wait with the scene: the old
    // scene's construction scopes of later frames must not wake them.
    struct Building {
      Engine& e;
      std::size_t queued;
      explicit Building(Engine& engine) : e(engine), queued(engine.awakeQueue_.size()) {
        e.buildTarget_ = e.staged_.get();
        ++e.constructionDepth_;
      }
      ~Building() {
        const auto from = e.awakeQueue_.begin() + static_cast<std::ptrdiff_t>(queued);
        e.stagedAwake_.insert(e.stagedAwake_.end(), from, e.awakeQueue_.end());
        e.awakeQueue_.erase(from, e.awakeQueue_.end());
        --e.constructionDepth_;
        e.buildTarget_ = nullptr;
      }
      Building(const Building&) = delete;
      Building& operator=(const Building&) = delete;
    };
    try {
      Building building(*this);
      while (load->stepsDone_ < end) {
        // Taken off the list first: a step's state goes once it has run.
        const std::function<void()> step = std::move(load->steps_[load->stepsDone_]);
        ++load->stepsDone_;
        step();
      }
    } catch (...) {
      DropBackgroundLoad();  // a half-built scene never becomes active
      throw;
    }
  }
  if (load->stepsDone_ < total) {
    load->progress_ = static_cast<float>(load->stepsDone_) / static_cast<float>(total);
    return;
  }

  asyncLoad_.reset();
  load->steps_.clear();
  const bool wasInFrame = inFrame_;
  inFrame_ = true;  // destroys below are collected, then flushed together
  for (SceneObject* root : active_->RootObjects()) Destroy(*root);
  FlushDestroyed();
  inFrame_ = wasInFrame;
  active_ = std::move(staged_);
  fixedAccumulator_ = 0;
  load->progress_ = 1.0f;
  load->done_ = true;
  {
    ConstructionScope scope(*this);  // wakes them in creation order, as a direct load does
    awakeQueue_.insert(awakeQueue_.end(), stagedAwake_.begin(), stagedAwake_.end());
    stagedAwake_.clear();
  }
}

void Engine::DropBackgroundLoad() {
  asyncLoad_->done_ = true;
  asyncLoad_->steps_.clear();
  asyncLoad_.reset();
  stagedAwake_.clear();
  staged_.reset();  // never woken: its objects go without hooks
}

void Engine::ActivateScene(int index, const SceneBuilder& build, const std::string& name) {
  if (asyncLoad_) DropBackgroundLoad();
  const bool wasInFrame = inFrame_;
  inFrame_ = true;  // destroys below are collected, then flushed together
  for (SceneObject* root : active_->RootObjects()) Destroy(*root);
  FlushDestroyed();
  inFrame_ = wasInFrame;
  active_ = std::make_unique<Scene>(*this, name, index);
  fixedAccumulator_ = 0;
  if (build) {
    ConstructionScope scope(*this);
    build(*this, *active_);
  }
}

// ---- data assets ------------------------------------------------------------------------------

DataAsset& Engine::AddAsset(const std::string& key, std::unique_ptr<DataAsset> asset) {
  auto it = assets_.find(key);
  if (it != assets_.end()) return *it->second;
  DataAsset& ref = *asset;
  assets_.emplace(key, std::move(asset));
  ref.enabled_ = true;
  CallAssetHook(ref, "OnEnable", [&ref] { ref.OnEnable(); });
  return ref;
}

DataAsset* Engine::FindAsset(const std::string& key) const {
  auto it = assets_.find(key);
  return it == assets_.end() ? nullptr : it->second.get();
}

// ---- drawing ----------------------------------------------------------------------------------

DrawList& Engine::Drawn() {
  if (drawList_) return *drawList_;
  drawList_ = std::make_unique<DrawList>(*this);
  std::vector<Component*> found;
  for (Scene* scene : {active_.get(), kept_.get(), staged_.get()}) {
    if (!scene) continue;
    for (const auto& o : scene->objects_) {
      for (Component* c : o->components_) {
        if (c->IsAlive() && (c->hooks_ & (kListRenderer | kListDrawPass))) found.push_back(c);
      }
    }
  }
  std::sort(found.begin(), found.end(),
            [](const Component* a, const Component* b) { return a->serial_ < b->serial_; });
  for (Component* c : found) drawList_->Add(*c);
  return *drawList_;
}

void Engine::Unlist(Component& c) {
  if (drawList_) drawList_->Remove(c);
}

}  // namespace engine
