#pragma once
// Game time stands in a game scene until the player starts: the scene runs its before-first-frame
// steps and is drawn, and then the movers, the claims and their waits stand (a time hold, see
// engine/core/time.hpp) until OnGameStart. The hold is taken when the component is enabled (as
// its scene is made, so the scene's first frame already stands) and only in a scene whose scene
// system is of kind Game; it goes on OnGameStart, and with the component.
//
// The first press that starts the game is the press-to-start screen's (a tap, a click, the first
// finger of a swipe). A slide key (W, A, S, D) while the pre-game screen is shown starts it too,
// so a keyboard player needs no click: it raises OnGameStart, which hides that screen.
#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace hopfill {

class GameStartHold : public engine::Component {
 public:
  /// The reason the hold is taken under, beside the page's own (hidden, turned sideways).
  static constexpr const char* kHoldReason = "before the first press";

  /// The pre-game screen: while it is shown a slide key starts the game. Without one, or when
  /// it is not shown once the scene has started, there is nothing to wait for: no hold.
  engine::Ref<engine::SceneObject> preGameCanvas;

  ~GameStartHold() override;

  void OnEnable() override;
  void OnDisable() override;
  void OnStart() override;
  void OnUpdate() override;

  [[nodiscard]] bool Holding() const { return holding_; }

 private:
  void Begin();
  void Stop();

  bool holding_ = false;
};

}  // namespace hopfill
