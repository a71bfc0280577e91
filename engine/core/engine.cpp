// The engine's frame and its hooks: one Step runs input, starts, fixed steps, updates, routines,
// tweens, late updates, drawing and the end of the frame in that order, then flushes destroys
// and applies a pending scene load. Object lifetime (engine_objects.cpp), scene loading
// (engine_scenes.cpp) and failure reporting (engine_failures.cpp) live beside it.
#include "engine/core/engine.hpp"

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
  activeSceneStarted_ = true;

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
      // The list follows moves from now on; its first walk makes every matrix.
      o->transformMoved_ = false;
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

void Engine::RendererChanged(const Component& c) {
  if (drawList_) drawList_->RendererChanged(c);
}

void Engine::ObjectMoved(SceneObject& o) {
  if (drawList_) drawList_->ObjectMoved(o);
}

void Engine::ObjectGone(const SceneObject& o) {
  if (drawList_) drawList_->ObjectGone(o);
}

void Engine::HierarchyChanged() {
  if (drawList_) drawList_->Restructured();
}

}  // namespace engine
