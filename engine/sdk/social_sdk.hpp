#pragma once
// The social network SDK seam: the three operations the game uses, and an offline implementation
// that needs no network and no account.
//
//   engine::sdk::SocialSdk& sdk = engine::sdk::Current();
//   if (sdk.IsInitialized()) sdk.ActivateApp();
//   else sdk.Init(OnStarted, OnHide);   // OnStarted once, OnHide(false) / OnHide(true) later
//
// Contract:
// - Init starts the SDK in the background and calls the completion callback once when it has
//   finished, whether it started or not; IsInitialized() then tells which. Once started it stays
//   started for the rest of the run (across scenes).
// - The hide callback gets false when the SDK's own screens cover the game and true when the game
//   is shown again; the latest Init's hide callback is the one called.
// - Callbacks run on the main thread, inside a frame. They must not outlive what they capture:
//   the SDK keeps them for the whole run.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/input/input_state.hpp"

namespace engine {
class Engine;
}

namespace engine::sdk {

using InitCallback = std::function<void()>;
using HideCallback = std::function<void(bool isGameShown)>;

class SocialSdk {
 public:
  virtual ~SocialSdk() = default;
  [[nodiscard]] virtual bool IsInitialized() const = 0;
  virtual void Init(InitCallback onInitComplete, HideCallback onHideGame) = 0;
  /// Records one app activation with the SDK's service.
  virtual void ActivateApp() = 0;
};

struct OfflineSdkOptions {
  bool failStart = false;  // = false; true: every start finishes as failed
  /// = F9; a press covers the game with the SDK's screens, the next press uncovers it (a key in
  /// an input script does the same).
  Key coverKey = Key::F9;
};

/// Starts in the frame after Init (its completion callbacks run in that frame's input step);
/// writes "Social SDK: app activated" for every activation; covers and uncovers the game on the
/// cover key once started.
class OfflineSdk : public SocialSdk {
 public:
  OfflineSdk(Engine& engine, OfflineSdkOptions options);
  ~OfflineSdk() override;
  OfflineSdk(const OfflineSdk&) = delete;
  OfflineSdk& operator=(const OfflineSdk&) = delete;

  [[nodiscard]] bool IsInitialized() const override { return initialized_; }
  void Init(InitCallback onInitComplete, HideCallback onHideGame) override;
  void ActivateApp() override;

  [[nodiscard]] int Activations() const { return activations_; }
  /// Whether its screens cover the game now.
  [[nodiscard]] bool Covered() const { return covered_; }
  /// Covers (true) or uncovers the game as the cover key does; nothing before it has started or
  /// when it already is so.
  void SetCovered(bool covered);

 private:
  void OnFrame();

  Engine& engine_;
  OfflineSdkOptions options_;
  int callback_ = 0;
  bool initialized_ = false;
  bool covered_ = false;
  int activations_ = 0;
  std::int64_t startFrame_ = -1;  // the frame Init was called in; -1 when no start is pending
  std::vector<InitCallback> pending_;
  HideCallback onHide_;
};

/// The SDK of the engine `e`: the one given to Install, else an OfflineSdk with default options,
/// made on first use.
[[nodiscard]] SocialSdk& Of(Engine& e);
/// The SDK of the running engine.
[[nodiscard]] SocialSdk& Current();
/// Makes `sdk` the engine's SDK (before anything uses it: a manager may hold callbacks of the old
/// one).
void Install(Engine& e, std::unique_ptr<SocialSdk> sdk);
/// Installs an OfflineSdk with these options and returns it.
OfflineSdk& UseOfflineSdk(Engine& e, OfflineSdkOptions options);

}  // namespace engine::sdk
