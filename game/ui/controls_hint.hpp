#pragma once
// A line that tells the player how to slide, in the words of the device in hand: a touch screen
// is told about swipes, a keyboard about keys. It starts from what the platform says it is (the
// phone page reports a touch screen; the desktop has keys) and follows the player: a finger on
// the screen shows the touch text, a slide key the keys text.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace engine {
class Text;
}

namespace hopfill {

class ControlsHint : public engine::Component {
 public:
  engine::Ref<engine::Text> label;              // none: the Text of its own object
  std::string keysText = "Slide with W A S D";  // = "Slide with W A S D"
  std::string touchText = "Swipe to slide";     // = "Swipe to slide"

  /// What the platform is, before any input says so (true on a phone's page). Set once by the
  /// game's start-up, read by every hint that starts after it.
  static void SetTouchScreen(bool touch) { touchScreen_ = touch; }

  [[nodiscard]] bool ShowsTouch() const { return showsTouch_; }
  /// Other words for the same line (the first level's hint says where to slide as well).
  void SetTexts(std::string keys, std::string touch);

  void OnStart() override;
  void OnUpdate() override;

 private:
  void Show(bool touch);

  static inline bool touchScreen_ = false;
  bool showsTouch_ = false;
};

}  // namespace hopfill
