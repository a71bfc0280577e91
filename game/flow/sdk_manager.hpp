#pragma once
// The bridge to outside services: starts the social SDK and reports an app activation, stops game
// time while the SDK's screens cover the game, and writes one analytics line to the info log per
// game-scene start and per scene end:
//   "Event Debug Level Start Level_007"   OnSceneStart, the stored level
//   "Event Debug Level Win Level_012"     OnSceneEnd after a win, the stored level - 1 (the panel
//                                         has already stored the next level)
//   "Event Debug Level Fail Level_003"    OnSceneEnd otherwise, the stored level
// The level is read when the line is written and padded to at least three digits after its sign.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace hopfill {

class SDKManager : public engine::Component {
 public:
  ~SDKManager() override;

  /// The registered SDK manager: the first live one; absent once destroyed.
  static inline engine::Ref<SDKManager> instance;

  /// Registers (when no live one is), subscribes, then activates the app if the SDK is started,
  /// else starts it.
  void OnCreate() override;
  void OnDisable() override;

  /// Writes `text` as an info line.
  static void TestFunction(const std::string& text);

 private:
  void SetEvents(bool enable);
  void SceneStartSDKManager();
  void SceneEndSDKManager();
  void WinSDKManager();
  void FailSDKManager();
  // The SDK keeps its callbacks for the whole run, past this component's scene, so they hold no
  // component: they touch only the SDK, the log and the time scale.
  static void InitCallback();
  static void OnHideGame(bool isGameShown);

  bool subscribed_ = false;
};

}  // namespace hopfill
