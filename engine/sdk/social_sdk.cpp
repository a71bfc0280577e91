/*
 * Keeps one SDK object per engine, reached through the engine's extension slot, and supplies an
 * offline one. Init only queues callbacks and notes the frame; the per-frame input callback later
 * completes the start and polls the cover key.
 */
#include "engine/sdk/social_sdk.hpp"

#include <utility>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace engine::sdk {

namespace {

// Holds the engine's SDK for as long as the engine lives.
class SdkSlot {
 public:
  explicit SdkSlot(Engine& e) : engine_(e) {}
  SocialSdk& Get() {
    // Built lazily, so an SDK installed before the first use means no offline one is made.
    if (!sdk_) sdk_ = std::make_unique<OfflineSdk>(engine_, OfflineSdkOptions{});
    return *sdk_;
  }
  void Set(std::unique_ptr<SocialSdk> sdk) { sdk_ = std::move(sdk); }

 private:
  Engine& engine_;
  std::unique_ptr<SocialSdk> sdk_;
};

}  // namespace

OfflineSdk::OfflineSdk(Engine& engine, OfflineSdkOptions options)
    : engine_(engine), options_(options) {
  callback_ = engine_.AddFrameCallback(FramePhase::Input, [this] { OnFrame(); });
}

// The frame callback captures this, so it must be removed before the object goes.
OfflineSdk::~OfflineSdk() { engine_.RemoveFrameCallback(callback_); }

void OfflineSdk::Init(InitCallback onInitComplete, HideCallback onHideGame) {
  if (onInitComplete) pending_.push_back(std::move(onInitComplete));
  if (onHideGame) onHide_ = std::move(onHideGame);
  // Further Init calls while a start is pending join it without delaying it.
  if (startFrame_ < 0) startFrame_ = engine_.Time().Frames();
}

void OfflineSdk::ActivateApp() {
  ++activations_;
  Log::Info("Social SDK: app activated");
}

void OfflineSdk::SetCovered(bool covered) {
  if (!initialized_ || covered == covered_) return;
  covered_ = covered;
  if (onHide_) {
    const HideCallback hide = onHide_;  // a copy: the callback may call Init again
    hide(!covered);
  }
}

void OfflineSdk::OnFrame() {
  // Strictly later: Init in frame 10 completes in frame 11.
  if (startFrame_ >= 0 && engine_.Time().Frames() > startFrame_) {
    startFrame_ = -1;
    if (!options_.failStart) initialized_ = true;
    std::vector<InitCallback> done;
    // Emptied before the calls, so a callback may call Init again; that request waits for a later
    // frame.
    done.swap(pending_);
    for (const InitCallback& c : done) c();
  }
  if (engine_.Input().GetKeyDown(options_.coverKey)) SetCovered(!covered_);
}

SocialSdk& Of(Engine& e) { return e.Extension<SdkSlot>().Get(); }

SocialSdk& Current() { return Of(Engine::Current()); }

void Install(Engine& e, std::unique_ptr<SocialSdk> sdk) {
  e.Extension<SdkSlot>().Set(std::move(sdk));
}

OfflineSdk& UseOfflineSdk(Engine& e, OfflineSdkOptions options) {
  auto sdk = std::make_unique<OfflineSdk>(e, options);
  // Moving the pointer leaves the object in place, so this reference stays valid until another
  // Install replaces it.
  OfflineSdk& ref = *sdk;
  Install(e, std::move(sdk));
  return ref;
}

}  // namespace engine::sdk
