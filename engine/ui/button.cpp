/*
 * Keeps a button's click listeners in one list and runs them when a click is accepted. Pointer
 * events set the pressed flag, which only affects the tint, while a click passes through the
 * interactable and active checks before reaching the event. Listeners from a data file are stored
 * as authored and also wired into the same event as persistent entries, which removal by code
 * leaves alone.
 */
#include "engine/ui/button.hpp"

#include <algorithm>

#include "engine/audio/audio.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/click_actions.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {

void ClickEvent::AddPersistentListener(std::function<void()> callback) {
  Add(Key{}, std::move(callback), LifeToken::Forever(), true);
}

int ClickEvent::AddListener(std::function<void()> callback) {
  return Add(Key{}, std::move(callback), LifeToken::Forever(), false);
}

int ClickEvent::Add(Key key, std::function<void()> call, LifeToken life,
                    bool persistent) {
  Listener l{nextId_++, key, std::move(call), std::move(life), persistent};
  if (persistent) {
    // Authored listeners run before those of code, in the order they were wired.
    const auto firstCode = std::find_if(listeners_.begin(), listeners_.end(),
                                        [](const Listener& x) { return !x.persistent; });
    listeners_.insert(firstCode, std::move(l));
  } else {
    listeners_.push_back(std::move(l));
  }
  // The initialiser above has already advanced the counter, so the first listener gets id 1 and
  // leaves nextId_ at 2.
  return nextId_ - 1;
}

void ClickEvent::RemoveKey(const Key& key) {
  for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) {
    if (!it->persistent && it->key.object && it->key == key) {
      // A reverse iterator's base lies one element past it, hence the step: for a match at index
      // 2, std::next(it).base() points at index 2.
      listeners_.erase(std::next(it).base());
      return;
    }
  }
}

void ClickEvent::RemoveListener(int id) {
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id && !l.persistent; });
}

void ClickEvent::RemoveAllListeners() {
  std::erase_if(listeners_, [](const Listener& l) { return !l.persistent; });
}

void ClickEvent::RemovePersistentListeners() {
  std::erase_if(listeners_, [](const Listener& l) { return l.persistent; });
}

void ClickEvent::Invoke() {
  if (listeners_.empty()) return;
  // Iterating listeners_ itself would break if a callback added or removed entries; with the copy,
  // one removed mid-click still runs this time.
  const std::vector<Listener> snapshot = listeners_;
  for (const Listener& l : snapshot) {
    // Checked just before each call, so an object destroyed by an earlier listener is skipped.
    if (!l.life.Alive()) continue;
    l.call();
  }
}

void Button::SetAuthoredListeners(std::vector<AuthoredListener> listeners) {
  authored_ = std::move(listeners);
  onClick_.RemovePersistentListeners();
  for (const AuthoredListener& l : authored_) {
    const ClickActions::Action* action = ClickActions::Find(l.component, l.method);
    // The entry stays in authored_ even though nothing is wired for it.
    if (!action) continue;  // the data file's check refuses these
    onClick_.AddPersistentListener([target = l.target, action] {
      if (!target) return;
      if (Component* c = action->find(*target)) action->call(*c);
    });
  }
}

bool Button::Click() {
  if (!interactable_ || !IsActiveAndEnabled()) return false;
  onClick_.Invoke();
  return true;
}

void Button::OnPointerClick(const PointerEvent&) {
  if (Click()) audio::PlayEffect(audio::kButtonEffect);
}

void Button::OnPointerDown(const PointerEvent&) {
  if (interactable_) pressed_ = true;
}

void Button::OnPointerUp(const PointerEvent&) { pressed_ = false; }

// A press cut short by disabling must not still show when the button is enabled again.
void Button::OnDisable() { pressed_ = false; }

Graphic* Button::TargetGraphic() const {
  if (targetGraphic) return targetGraphic.Get();
  if (auto* image = Object().GetComponent<Image>()) return image;
  return Object().GetComponent<Text>();
}

Color Button::LookColor() const {
  if (!interactable_) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

}  // namespace engine
