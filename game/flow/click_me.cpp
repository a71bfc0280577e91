/*
 * Carries a press to a colour change through a shared event asset, so neither component knows the
 * other. An EventResult listens from OnEnable to OnDisable, and its destructor unsubscribes if it
 * is still listening.
 */
#include "game/flow/click_me.hpp"

#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"

namespace hopfill {

void ClickMe::OnPointerDown(const engine::PointerEvent&) {
  if (OnVaskUp) {
    OnVaskUp->InvokeEvent();
  } else {
    engine::Log::Warning("ClickMe on {}: no OnVaskUp event asset to raise", Transform().Path());
  }
  Transform().SetLocalScale(Transform().LocalScale() * 0.9f);
}

EventResult::~EventResult() {
  if (listened_) listened_->GameEvent().Unsubscribe(this, &EventResult::ChangeColor);
}

void EventResult::OnEnable() {
  if (!OnVaskUp) {
    engine::Log::Warning("EventResult on {}: no OnVaskUp event asset to listen to",
                         Transform().Path());
    return;
  }
  OnVaskUp->GameEvent().Subscribe(this, &EventResult::ChangeColor);
  // OnVaskUp is public and may be reassigned while enabled; remembering the asset subscribed to
  // lets the unsubscribe reach the right one.
  listened_ = OnVaskUp;
}

void EventResult::OnDisable() {
  if (listened_) listened_->GameEvent().Unsubscribe(this, &EventResult::ChangeColor);
  listened_ = nullptr;
}

void EventResult::ChangeColor() {
  mr = GetComponent<engine::Renderer>();
  if (!mr || rnd.empty()) {
    engine::Log::Warning("EventResult on {}: needs a Renderer and at least one colour in rnd",
                         Transform().Path());
    return;
  }
  // The remainder wraps the count: with three colours, the fourth change has currentIndex_ 3 and
  // shows entry 0 again.
  mr->GetMaterial().color = rnd[static_cast<std::size_t>(currentIndex_) % rnd.size()];
  ++currentIndex_;
}

}  // namespace hopfill
