#pragma once
// The layout rectangle of a UI element, relative to its parent's rectangle: anchors (0..1 of the
// parent), a pivot (0..1 of itself), the anchored position (pivot offset from the anchors, in
// canvas units) and the size.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class RectTransform : public Component {
 public:
  [[nodiscard]] const Vec2& AnchoredPosition() const { return anchoredPosition_; }
  void SetAnchoredPosition(const Vec2& p) { anchoredPosition_ = p; }
  [[nodiscard]] const Vec2& SizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(const Vec2& s) { sizeDelta_ = s; }
  [[nodiscard]] const Vec2& AnchorMin() const { return anchorMin_; }
  void SetAnchorMin(const Vec2& a) { anchorMin_ = a; }
  [[nodiscard]] const Vec2& AnchorMax() const { return anchorMax_; }
  void SetAnchorMax(const Vec2& a) { anchorMax_ = a; }
  [[nodiscard]] const Vec2& Pivot() const { return pivot_; }
  void SetPivot(const Vec2& p) { pivot_ = p; }

 private:
  Vec2 anchoredPosition_{0.0f};
  Vec2 sizeDelta_{100.0f, 100.0f};
  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
};

}  // namespace engine
