#pragma once
// The UI pass's list of what to draw, in order: every ScreenRect (laid out on the screen), then
// the canvases' images and labels (laid out with engine::LayoutOf, as the pointer hits them),
// ordered by the sorting order of their outermost canvas and, within one, by hierarchy, so
// children come after their parents. A button's target graphic takes the button's look as a
// tint. Labels get their textures from the text cache.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/color.hpp"

namespace engine {
class Button;
class Graphic;
class SceneObject;
}  // namespace engine

namespace engine::render {

class ScreenRect;
class TextCache;
struct DrawStats;

/// One rectangle for the UI shader: corners (x0, y0, x1, y1) in pixels and a colour.
struct UiInstance {
  float rect[4];
  float color[4];
  bool operator==(const UiInstance&) const = default;
};

/// A filled rectangle (texture 0), or a text texture cut to a clip rectangle.
struct UiItem {
  UiInstance quad;
  unsigned int texture = 0;
  int clip[4] = {0, 0, 0, 0};  // x, y, width, height in pixels; for textures only
  std::uint32_t serial = 0;    // the texture's upload (TextCache::Texture::serial)
  bool operator==(const UiItem&) const = default;
};

/// A box of whole pixels, origin bottom-left; empty when its width or height is 0.
struct PixelBox {
  int x = 0, y = 0, width = 0, height = 0;
  [[nodiscard]] bool Empty() const { return width <= 0 || height <= 0; }
  bool operator==(const PixelBox&) const = default;
};

/// What the scene walk found for the pass, in hierarchy order.
struct UiSources {
  std::vector<std::pair<SceneObject*, const ScreenRect*>> rects;
  std::vector<std::pair<SceneObject*, const Graphic*>> graphics;
  std::vector<const Button*> buttons;
};

/// The pixels of a `width` x `height` target that `next` may draw other than `shown` did: the
/// smallest box around every item that differs from the one at its place in the other list (and
/// every item past the shorter one's end), each cut to its clip and to the target. Outside it
/// both lists draw the same items in the same order, so the pixels there are already right.
[[nodiscard]] PixelBox ChangedBox(const std::vector<UiItem>& shown,
                                  const std::vector<UiItem>& next, int width, int height);

[[nodiscard]] UiInstance Quad(float x0, float y0, float x1, float y1, const Color& c);

/// Appends the pass's items for a `width` x `height` frame to `out`, and counts the rectangles
/// and labels in `stats`. Call between the cache's BeginFrame and EndFrame.
void ListUiItems(const UiSources& sources, int width, int height, TextCache& text,
                 std::vector<UiItem>& out, DrawStats& stats);

}  // namespace engine::render
