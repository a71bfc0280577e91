#pragma once
// A button: a click of the pointer on its element (pressed and released over it) runs the
// listeners of its OnClick event while it is interactable.
//
// Looks: the button tints one graphic, its target (by default the first Image or Text on its own
// object), with `normalColor`, with `pressedColor` while a press that began on it is held, and
// with `disabledColor` while it is not interactable. The tint multiplies the graphic's own colour
// where it is drawn; the graphic's colour itself is never changed.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/object.hpp"

namespace engine {

/// The click event of a button. Listeners run in the order they were added, authored ones first,
/// before Invoke returns; Invoke walks a copy, so a listener may add or remove listeners (the
/// change counts from the next click). A listener added by (object, method) is skipped once its
/// object has been destroyed.
class ClickEvent {
 public:
  /// A listener wired by the authoring side (a data file): RemoveAllListeners leaves it.
  void AddPersistentListener(std::function<void()> callback);
  /// A listener added by code; returns an id for RemoveListener(id).
  int AddListener(std::function<void()> callback);
  template <typename T>
  int AddListener(T& object, void (T::*method)()) {
    LifeToken life = LifeToken::Forever();
    if constexpr (requires { object.LifeToken(); }) life = object.LifeToken();
    T* target = &object;
    return Add(Key::Of(target, method), [target, method] { (target->*method)(); }, std::move(life),
               false);
  }
  /// Removes the latest listener added by (object, method); nothing when there is none.
  template <typename T>
  void RemoveListener(T& object, void (T::*method)()) {
    RemoveKey(Key::Of(&object, method));
  }
  void RemoveListener(int id);
  /// Removes every listener added by code; authored ones stay.
  void RemoveAllListeners();
  /// Removes the authored listeners (a data file wires them again).
  void RemovePersistentListeners();
  void Invoke();
  [[nodiscard]] int ListenerCount() const { return static_cast<int>(listeners_.size()); }

 private:
  using Key = MethodKey;
  struct Listener {
    int id = 0;
    Key key;
    std::function<void()> call;
    LifeToken life = LifeToken::Forever();
    bool persistent = false;
  };
  int Add(Key key, std::function<void()> call, LifeToken life, bool persistent);
  void RemoveKey(const Key& key);

  std::vector<Listener> listeners_;  // persistent ones first
  int nextId_ = 1;
};

class Graphic;

class Button : public Component {
 public:
  static constexpr std::uint32_t kDrawList = kListDrawPass;  // the drawing pass reads it
  /// A click listener wired by a data file: `method` of the `component` (its registered type
  /// name) on the `target` object, as ClickActions names it. It runs when the component is there
  /// at the click; a target destroyed since is skipped.
  struct AuthoredListener {
    Ref<SceneObject> target;
    std::string component;
    std::string method;
  };
  [[nodiscard]] const std::vector<AuthoredListener>& AuthoredListeners() const {
    return authored_;
  }
  /// Replaces the authored listeners (they become OnClick's persistent listeners). Touches no
  /// object, so a data file's check pass may call it on a detached button.
  void SetAuthoredListeners(std::vector<AuthoredListener> listeners);

  /// The graphic the looks tint (= none: the first Image, else Text, on the button's object).
  Ref<Graphic> targetGraphic;
  engine::Color normalColor = engine::Color::White();        // = white: the graphic as authored
  engine::Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};     // = a fifth darker
  engine::Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};    // = darker and half transparent

  /// A button that is not interactable ignores presses and clicks (= true).
  [[nodiscard]] bool Interactable() const { return interactable_; }
  void SetInteractable(bool on) {
    interactable_ = on;
    if (!on) pressed_ = false;
  }
  /// Whether a press that began on it is held now.
  [[nodiscard]] bool IsPressed() const { return pressed_; }
  /// The graphic tinted: `targetGraphic`, or the default one; null when there is none.
  [[nodiscard]] Graphic* TargetGraphic() const;
  /// The tint of the look it has now: disabled, pressed or normal.
  [[nodiscard]] engine::Color LookColor() const;
  [[nodiscard]] ClickEvent& OnClick() { return onClick_; }

  /// Clicks it as the pointer would: the listeners run when it is active, enabled and
  /// interactable. Returns whether they ran.
  bool Click();

  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnPointerClick(const PointerEvent& e) override;
  void OnDisable() override;

 private:
  bool interactable_ = true;
  bool pressed_ = false;
  std::vector<AuthoredListener> authored_;
  ClickEvent onClick_;
};

}  // namespace engine
