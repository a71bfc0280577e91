#pragma once
// A vertical scroll for touch: dragging anywhere in the area (on a button of its content too, as
// a drag takes no click) moves its `content` up and down with the finger, kept between its top
// at the area's top and its bottom at the area's bottom. A content no taller than the area stays
// at the top. The content is expected to hang from the top of the area (pivot and anchors at the
// top), so its anchored y is how far it is scrolled.
#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace engine {
class RectTransform;
}

namespace hopfill {

class ScrollArea : public engine::Component {
 public:
  engine::Ref<engine::RectTransform> content;  // what moves

  /// Canvas units scrolled from the top: 0 up to MaxScroll().
  [[nodiscard]] float Scroll() const;
  [[nodiscard]] float MaxScroll() const;
  /// Scrolls to `units` from the top, kept within 0..MaxScroll().
  void ScrollTo(float units);

  void OnDrag(const engine::PointerEvent& e) override;

 private:
  [[nodiscard]] float ViewHeight() const;
};

}  // namespace hopfill
