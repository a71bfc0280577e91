#pragma once
// An on-screen switch for the sound effects (and vibrations) or the music: a click of the Button
// on its object flips the stored setting, and its label says the state ("Sound on", "Music off").
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace engine {
class Text;
}

namespace hopfill {

class SoundSwitch : public engine::Component {
 public:
  bool music = false;               // = false: the effects' switch; true: the music's
  engine::Ref<engine::Text> label;  // none: the first Text under its object

  void OnEnable() override;
  void OnDisable() override;
  void OnAuthoringChange() override;

  /// Flips the switch, as a click does.
  void Toggle();
  /// "Sound on", "Sound off", "Music on" or "Music off".
  [[nodiscard]] std::string LabelText() const;

 private:
  void Show();
};

}  // namespace hopfill
