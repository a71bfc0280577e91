#pragma once
// The root of a UI: a screen-space layer drawn over the 3D scene and hit by the pointer. Every
// object below it with an engine::RectTransform is a UI element laid out inside the canvas, whose
// rectangle is the whole screen.
//
// Canvas units: elements are authored for `referenceResolution`; with `scaleWithScreenSize` one
// canvas unit is ScaleFactor() screen pixels, from the width ratio and the height ratio of the
// screen to the reference, by `screenMatchMode`:
// - Expand (the default): the smaller ratio, so the whole reference area fits on the screen
//   (a portrait design on a desktop-shaped window keeps its full height, with room at the sides);
// - Shrink: the larger ratio, so the reference area covers the screen (and is cut at two sides);
// - MatchWidthOrHeight: the ratios blended geometrically by `matchWidthOrHeight` (0 follows the
//   width, 1 the height).
// Without it one unit is one pixel. The canvas itself always covers the whole screen: anchors
// place elements relative to its edges, so an element anchored to a corner stays in that corner.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/input/input_state.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

class Canvas : public Component {
 public:
  Vec2 referenceResolution{1080.0f, 1920.0f};  // = 1080 x 1920, a portrait phone
  ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;  // = Expand: the reference fits
  float matchWidthOrHeight = 0.5f;  // = 0.5, 0 width .. 1 height (MatchWidthOrHeight only)
  bool scaleWithScreenSize = true;             // = true
  int sortingOrder = 0;  // = 0; a canvas of a higher order is drawn and hit above a lower one

  /// Screen pixels per canvas unit on a screen of `width` x `height` pixels (1 for a reference
  /// size with a zero or negative side, or a screen of no size).
  [[nodiscard]] float ScaleFactor(int width, int height) const;

  void OnEnable() override;
  void OnDisable() override;
};

/// A rectangle on the screen in pixels, origin bottom-left.
struct UiRect {
  Vec2 min{0.0f};
  Vec2 max{0.0f};
  [[nodiscard]] Vec2 Size() const { return max - min; }
  /// Inside or on the edge.
  [[nodiscard]] bool Contains(const Vec2& p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
  }
};

/// Where an element lies: its rectangle in canvas units and the pixels per unit of its canvas.
struct UiLayout {
  UiRect rect;        // canvas units
  float scale = 1.0f; // screen pixels per canvas unit
  [[nodiscard]] UiRect Screen() const { return {rect.min * scale, rect.max * scale}; }
};

/// The layout of a canvas on a screen of `width` x `height` pixels: the whole screen.
[[nodiscard]] UiLayout CanvasLayout(const Canvas& canvas, int width, int height);
/// The layout of `rect` inside `parent` (its anchors on the parent, its pivot, size and position).
[[nodiscard]] UiLayout ChildLayout(const RectTransform& rect, const UiLayout& parent);
/// The layout of `rect` inside its parents: the nearest canvas above it (or on its own object)
/// covers the screen; objects without a RectTransform in between are passed through. An element
/// under no canvas is laid out on the screen with one unit per pixel.
[[nodiscard]] UiLayout LayoutOf(const RectTransform& rect, int width, int height);
/// The same on the current engine's screen size.
[[nodiscard]] UiRect ScreenRectOf(const RectTransform& rect, const InputState& input);

/// The screen position in pixels of the element's pivot.
[[nodiscard]] Vec2 ScreenPosition(const RectTransform& rect, const InputState& input);
/// Moves the element (through its anchored position) so that its pivot is at `pixels`.
void SetScreenPosition(RectTransform& rect, const Vec2& pixels, const InputState& input);

/// The nearest enabled canvas on the object of `rect` or above it; null when none.
[[nodiscard]] Canvas* CanvasOf(const RectTransform& rect);

}  // namespace engine
