// Scene loading: the scene list, a load asked for during a frame (applied after it, so every
// handler of the event that asked still runs in the old scene), a direct load, and a background
// load built a few steps a frame and activated when it is done.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace engine {

void Engine::SetSceneList(std::vector<SceneEntry> scenes) { sceneList_ = std::move(scenes); }

void Engine::LoadScene(int index) {
  if (index < 0 || index >= SceneCount()) {
    Log::Error("Scene index {} is not in the scene list ({} scenes)", index, SceneCount());
    return;
  }
  pendingLoad_ = index;
  pendingAloneReload_ = false;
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

void Engine::LoadSceneNow(const SceneEntry& entry) {
  // A copy first: `entry` may be the kept one that this replaces.
  auto kept = std::make_unique<SceneEntry>(entry);
  ActivateScene(-1, kept->build, kept->name);
  sceneAlone_ = std::move(kept);
}

bool Engine::ReloadSceneAlone() {
  if (!sceneAlone_) return false;
  pendingLoad_ = -1;
  pendingAloneReload_ = true;
  if (!inFrame_) ApplyPendingLoad();
  return true;
}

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
  if (pendingAloneReload_) {
    pendingAloneReload_ = false;
    if (pendingLoad_ < 0) {
      LoadSceneNow(SceneEntry(*sceneAlone_));
      return;
    }
  }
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
  HierarchyChanged();
  activeSceneStarted_ = false;
  sceneAlone_.reset();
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
  HierarchyChanged();
  activeSceneStarted_ = false;
  sceneAlone_.reset();
  fixedAccumulator_ = 0;
  if (build) {
    ConstructionScope scope(*this);
    build(*this, *active_);
  }
}

}  // namespace engine
