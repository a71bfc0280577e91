#pragma once
// The click-me demonstration: a press on a ClickMe object raises its event asset and shrinks the
// object by a tenth; an EventResult listening to the same asset shows the next of its colours.
#include <cstdint>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/core/renderer.hpp"
#include "game/flow/game_events.hpp"

namespace hopfill {

class ClickMe : public engine::Component {
 public:
  engine::Ref<GameEventsSO> OnVaskUp;  // the event asset to raise (shared with an EventResult)

  /// A primary press over its collider: raise OnVaskUp, then scale each axis by 0.9.
  void OnPointerDown(const engine::PointerEvent& e) override;
};

class EventResult : public engine::Component {
 public:
  ~EventResult() override;

  engine::Ref<GameEventsSO> OnVaskUp;  // the event asset to listen to
  std::vector<engine::Color> rnd;      // the colours to cycle through, at least one

  [[nodiscard]] std::int32_t CurrentIndex() const { return currentIndex_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  void ChangeColor();

  engine::Ref<engine::Renderer> mr;
  std::int32_t currentIndex_ = 0;       // colour changes so far
  engine::Ref<GameEventsSO> listened_;  // where ChangeColor is subscribed now, if anywhere
};

}  // namespace hopfill
