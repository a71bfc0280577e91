#pragma once
// The methods a data file may wire to a button's click ("onClick" of Button): each is named by
// the component type's registered name and the method's name, and registered once at start-up
// beside the type's fields:
//
//   engine::ClickActions::Register<LevelEndPanel>("LevelEndPanel", "NextLevel",
//                                                 &LevelEndPanel::NextLevel);
//
// Registering a pair again replaces it. The table lives for the process, like the code it names.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/scene_object.hpp"

namespace engine {

class ClickActions {
 public:
  struct Action {
    std::function<Component*(SceneObject&)> find;  // the component on the listener's object
    std::function<void(Component&)> call;
  };

  template <typename T>
  static void Register(std::string typeName, std::string method, void (T::*m)()) {
    Add(std::move(typeName), std::move(method),
        Action{[](SceneObject& o) -> Component* { return o.GetComponent<T>(); },
               [m](Component& c) { (static_cast<T&>(c).*m)(); }});
  }
  /// The action of `typeName`.`method`; null when none was registered.
  [[nodiscard]] static const Action* Find(std::string_view typeName, std::string_view method);

 private:
  static void Add(std::string typeName, std::string method, Action action);
};

}  // namespace engine
