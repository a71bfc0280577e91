/*
 * Keeps one label's text in step with the input in use. The platform flag chooses the first text,
 * then updates switch it; a finger on the screen wins over a slide key pressed in the same frame.
 */
#include "game/ui/controls_hint.hpp"

#include <array>
#include <utility>

#include "engine/input/input_state.hpp"
#include "engine/ui/graphic.hpp"

namespace hopfill {

namespace {
constexpr std::array kSlideKeys{engine::Key::W, engine::Key::A, engine::Key::S, engine::Key::D};
}  // namespace

void ControlsHint::OnStart() {
  if (!label) label = GetComponent<engine::Text>();
  showsTouch_ = touchScreen_;
  // Written directly because showsTouch_ is already assigned, and Show would see no change and
  // return.
  if (label) label->SetText(showsTouch_ ? touchText : keysText);
}

void ControlsHint::OnUpdate() {
  if (engine::Input::TouchCount() > 0) {
    Show(true);
    return;
  }
  for (const engine::Key key : kSlideKeys) {
    if (engine::Input::GetKeyDown(key)) {
      Show(false);
      return;
    }
  }
}

void ControlsHint::SetTexts(std::string keys, std::string touch) {
  keysText = std::move(keys);
  touchText = std::move(touch);
  if (label) label->SetText(showsTouch_ ? touchText : keysText);
}

void ControlsHint::Show(bool touch) {
  if (touch == showsTouch_) return;  // a label is set only when its text changes
  showsTouch_ = touch;
  if (label) label->SetText(touch ? touchText : keysText);
}

}  // namespace hopfill
