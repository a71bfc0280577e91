#pragma once
// The loading scene's progress bar: every frame it reads the registered scene system's
// background-load progress and stretches its fill element to that fraction of the bar (the
// fill's right anchor), and writes the percentage into an optional label.
#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"

namespace hopfill {

class LoadingBar : public engine::Component {
 public:
  engine::Ref<engine::RectTransform> fill;  // = none; the element stretched from the left
  engine::Ref<engine::Text> label;          // = none; "Loading 67%"

  /// The fraction shown now, 0..1.
  [[nodiscard]] float Shown() const { return shown_; }

  void OnStart() override;
  void OnLateUpdate() override;

 private:
  void Show(float progress);
  float shown_ = 0.0f;
};

}  // namespace hopfill
