/*
 * Turns anchors, pivots and canvas scale into rectangles on the screen. Layouts are worked out on
 * demand and not cached: LayoutOf climbs the parents to the nearest enabled canvas, which covers
 * the whole screen, and ChildLayout is applied on the way back down. Rectangles stay in canvas
 * units until UiLayout::Screen() multiplies them by the scale, which a child takes over from its
 * parent. Enabling or disabling a canvas also adds it to or removes it from the event system's
 * list.
 */
#include "engine/ui/canvas.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/ui_event_system.hpp"

namespace engine {

float Canvas::ScaleFactor(int width, int height) const {
  if (!scaleWithScreenSize) return 1.0f;
  // Keeps zero out of the divisions below and out of the later divisions by the scale.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || width <= 0 || height <= 0) {
    return 1.0f;
  }
  const float wide = static_cast<float>(width) / referenceResolution.x;
  const float tall = static_cast<float>(height) / referenceResolution.y;
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand: return std::min(wide, tall);
    case ScreenMatchMode::Shrink: return std::max(wide, tall);
    case ScreenMatchMode::MatchWidthOrHeight: break;
  }
  // Blending logarithms lets opposite ratios cancel: with wide 2, tall 0.5 and a match of 0.5, w
  // is 1 and h is -1, so the factor is 1, where a plain average gives 1.25.
  const float w = std::log2(wide), h = std::log2(tall);
  return std::exp2(w + (h - w) * Clamp01(matchWidthOrHeight));
}

void Canvas::OnEnable() {
  // The first canvas brings the pointer into the UI.
  Object().OwnerEngine().Extension<UiEventSystem>().AddCanvas(*this);
}

void Canvas::OnDisable() {
  if (auto* ui = Object().OwnerEngine().FindExtension<UiEventSystem>()) ui->RemoveCanvas(*this);
}

UiLayout CanvasLayout(const Canvas& canvas, int width, int height) {
  UiLayout l;
  l.scale = canvas.ScaleFactor(width, height);
  // With the default reference, a 540 x 1920 screen has scale min(0.5, 1) = 0.5, so the canvas is
  // 1080 x 3840 units.
  l.rect = {Vec2(0.0f), Vec2(static_cast<float>(width), static_cast<float>(height)) / l.scale};
  return l;
}

UiLayout ChildLayout(const RectTransform& rect, const UiLayout& parent) {
  const Vec2 parentSize = parent.rect.Size();
  const Vec2 anchorMin = parent.rect.min + rect.AnchorMin() * parentSize;
  const Vec2 anchorMax = parent.rect.min + rect.AnchorMax() * parentSize;
  // The size delta is added to the span between the anchors: anchors 0 and 1 on a parent 400 wide
  // with a delta of -20 give 380.
  const Vec2 size = anchorMax - anchorMin + rect.SizeDelta();
  const Vec2 pivotAt = anchorMin + (anchorMax - anchorMin) * rect.Pivot() + rect.AnchoredPosition();
  const Vec2 min = pivotAt - rect.Pivot() * size;
  return {{min, min + size}, parent.scale};
}

namespace {

Canvas* EnabledCanvas(const SceneObject& o) {
  for (Canvas* c : o.GetComponents<Canvas>()) {
    if (c->Enabled()) return c;
  }
  return nullptr;
}

UiLayout ParentLayout(const Transform* parent, int width, int height) {
  for (const Transform* p = parent; p; p = p->Parent()) {
    if (const Canvas* c = EnabledCanvas(p->Object())) return CanvasLayout(*c, width, height);
    if (const auto* r = p->Object().GetComponent<RectTransform>()) {
      return ChildLayout(*r, ParentLayout(p->Parent(), width, height));
    }
  }
  return {{Vec2(0.0f), Vec2(static_cast<float>(width), static_cast<float>(height))}, 1.0f};
}

}  // namespace

UiLayout LayoutOf(const RectTransform& rect, int width, int height) {
  // An enabled canvas on the element's own object overrides its anchors and size.
  if (const Canvas* c = EnabledCanvas(rect.Object())) return CanvasLayout(*c, width, height);
  return ChildLayout(rect, ParentLayout(rect.Transform().Parent(), width, height));
}

UiRect ScreenRectOf(const RectTransform& rect, const InputState& input) {
  return LayoutOf(rect, input.ScreenWidth(), input.ScreenHeight()).Screen();
}

Vec2 ScreenPosition(const RectTransform& rect, const InputState& input) {
  const UiRect r = ScreenRectOf(rect, input);
  return r.min + rect.Pivot() * r.Size();
}

void SetScreenPosition(RectTransform& rect, const Vec2& pixels, const InputState& input) {
  const UiLayout l = LayoutOf(rect, input.ScreenWidth(), input.ScreenHeight());
  const UiRect r = l.Screen();
  const Vec2 now = r.min + rect.Pivot() * r.Size();
  // The offset is in pixels but the anchored position is in canvas units: 10 pixels at scale 0.5
  // are 20 units.
  rect.SetAnchoredPosition(rect.AnchoredPosition() + (pixels - now) / l.scale);
}

Canvas* CanvasOf(const RectTransform& rect) {
  for (const Transform* t = &rect.Transform(); t; t = t->Parent()) {
    if (Canvas* c = EnabledCanvas(t->Object())) return c;
  }
  return nullptr;
}

}  // namespace engine
