/*
 * Turns drags into a clamped shift of the content's anchored y, which is itself the scroll
 * position, so no second offset can fall out of step. Sizes are laid out afresh from the current
 * screen size on each call.
 */
#include "game/progress/scroll_area.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"

namespace hopfill {

namespace {

engine::UiLayout LayoutNow(const engine::RectTransform& rect) {
  const engine::InputState& in = engine::Engine::Current().Input();
  return engine::LayoutOf(rect, in.ScreenWidth(), in.ScreenHeight());
}

}  // namespace

float ScrollArea::ViewHeight() const {
  const auto* own = GetComponent<engine::RectTransform>();
  return own ? LayoutNow(*own).rect.Size().y : 0.0f;
}

float ScrollArea::MaxScroll() const {
  if (!content) return 0.0f;
  // A 900-unit content in a 600-unit area gives 300. The floor at 0 also keeps ScrollTo's clamp
  // valid, as its upper bound must not fall below its lower one.
  return std::max(0.0f, LayoutNow(*content).rect.Size().y - ViewHeight());
}

float ScrollArea::Scroll() const { return content ? content->AnchoredPosition().y : 0.0f; }

void ScrollArea::ScrollTo(float units) {
  if (!content) return;
  engine::Vec2 at = content->AnchoredPosition();
  at.y = std::clamp(units, 0.0f, MaxScroll());
  content->SetAnchoredPosition(at);
}

void ScrollArea::OnDrag(const engine::PointerEvent& e) {
  const auto* own = GetComponent<engine::RectTransform>();
  if (!own) return;
  // Converts the drag to canvas units: at a scale of 2, a delta of 30 scrolls by 15.
  const float pixelsPerUnit = LayoutNow(*own).scale;
  if (pixelsPerUnit <= 0.0f) return;
  // Screen y grows upwards: a finger moving up lifts the content, showing what lies below.
  ScrollTo(Scroll() + e.delta.y / pixelsPerUnit);
}

}  // namespace hopfill
