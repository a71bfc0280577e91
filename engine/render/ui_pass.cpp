/*
 * Turns the UI objects found in the scene into a flat, ordered list of quads, and works out which
 * pixels differ between two such lists. ListUiItems lays out each object, applies button tints and
 * asks the text cache for label textures. ChangedBox compares two lists place by place and gathers
 * the differing items with Cover. Coordinates are pixels with y growing upwards.
 */
#include "engine/render/ui_pass.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.hpp"
#include "engine/render/scene_renderer.hpp"
#include "engine/render/text_cache.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine::render {
namespace {

Color Tinted(const Color& c, const Color& tint) {
  return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
}

/// The sorting order of the outermost enabled canvas above `o`; 0 when under none.
int RootCanvasOrder(const SceneObject& o) {
  // The walk goes up to the root and each enabled canvas overwrites the last, so an inner canvas
  // of order 5 inside an outer one of order 2 gives 2.
  int order = 0;
  for (const Transform* t = &o.Transform(); t; t = t->Parent()) {
    for (const Canvas* c : t->Object().GetComponents<Canvas>()) {
      if (c->Enabled()) order = c->sortingOrder;
    }
  }
  return order;
}

// The pixels an item may touch: its quad (given either way round), cut to its clip.
void Cover(const UiItem& item, int& x0, int& y0, int& x1, int& y1) {
  const float* r = item.quad.rect;
  // Rounded outwards, so that partly covered pixels count: 10.2 to 20.5 becomes 10 to 21.
  int ax = static_cast<int>(std::floor(std::min(r[0], r[2])));
  int ay = static_cast<int>(std::floor(std::min(r[1], r[3])));
  int bx = static_cast<int>(std::ceil(std::max(r[0], r[2])));
  int by = static_cast<int>(std::ceil(std::max(r[1], r[3])));
  // Only textures carry a clip; a plain rectangle's is all zeros and would cut it to nothing.
  if (item.texture != 0) {
    ax = std::max(ax, item.clip[0]);
    ay = std::max(ay, item.clip[1]);
    bx = std::min(bx, item.clip[0] + item.clip[2]);
    by = std::min(by, item.clip[1] + item.clip[3]);
  }
  // An empty item must leave the box alone, or its position would still stretch it.
  if (ax >= bx || ay >= by) return;
  x0 = std::min(x0, ax);
  y0 = std::min(y0, ay);
  x1 = std::max(x1, bx);
  y1 = std::max(y1, by);
}

}  // namespace

PixelBox ChangedBox(const std::vector<UiItem>& shown, const std::vector<UiItem>& next, int width,
                    int height) {
  // Starts inside out, so the first item covered sets the edges and a box nothing touched comes
  // out empty.
  int x0 = width, y0 = height, x1 = 0, y1 = 0;
  const std::size_t common = std::min(shown.size(), next.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (shown[i] == next[i]) continue;
    // Both places count: the old one has to be repainted without the item, the new one with it. A
    // rectangle that moves from x 10 to 20 over to x 15 to 30 gives x 10, width 20.
    Cover(shown[i], x0, y0, x1, y1);
    Cover(next[i], x0, y0, x1, y1);
  }
  for (std::size_t i = common; i < shown.size(); ++i) Cover(shown[i], x0, y0, x1, y1);
  for (std::size_t i = common; i < next.size(); ++i) Cover(next[i], x0, y0, x1, y1);
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, width);
  y1 = std::min(y1, height);
  if (x0 >= x1 || y0 >= y1) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

UiInstance Quad(float x0, float y0, float x1, float y1, const Color& c) {
  return {{x0, y0, x1, y1}, {c.r, c.g, c.b, c.a}};
}

void ListUiItems(const UiSources& sources, int width, int height, TextCache& text,
                 std::vector<UiItem>& out, DrawStats& stats) {
  // The list may already hold items; only those from here on are counted in uiRects.
  const std::size_t first = out.size();
  for (const auto& [object, rect] : sources.rects) {
    const auto* rt = object->GetComponent<RectTransform>();
    if (!rt) continue;
    const ScreenBox box = LayoutRect(*rt, width, height);
    out.push_back({Quad(box.min.x, box.min.y, box.max.x, box.max.y, rect->color)});
  }
  std::vector<std::pair<SceneObject*, const Graphic*>> graphics;
  {
    std::vector<std::pair<int, std::size_t>> order;  // (canvas order, hierarchy position)
    order.reserve(sources.graphics.size());
    for (std::size_t i = 0; i < sources.graphics.size(); ++i) {
      order.emplace_back(RootCanvasOrder(*sources.graphics[i].first), i);
    }
    // Stability keeps hierarchy order among equal canvas orders: orders 1, 0, 1 at positions 0, 1,
    // 2 are drawn as 1, 0, 2.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    graphics.reserve(order.size());
    for (const auto& [canvasOrder, i] : order) graphics.push_back(sources.graphics[i]);
  }
  std::vector<std::pair<const Graphic*, Color>> looks;
  for (const Button* b : sources.buttons) {
    if (const Graphic* g = b->TargetGraphic()) looks.emplace_back(g, b->LookColor());
  }
  for (const auto& [object, graphic] : graphics) {
    const auto* rt = object->GetComponent<RectTransform>();
    if (!rt) continue;
    const UiLayout layout = LayoutOf(*rt, width, height);
    const UiRect box = layout.Screen();
    Color color = graphic->Color();
    for (const auto& [g, tint] : looks) {
      // No early exit: a graphic that is the target of two buttons takes both tints, multiplied.
      if (g == graphic) color = Tinted(color, tint);
    }
    const auto* label = dynamic_cast<const Text*>(graphic);
    if (!label) {
      const auto* image = dynamic_cast<const Image*>(graphic);
      const float fill = image ? std::clamp(image->FillAmount(), 0.0f, 1.0f) : 1.0f;
      if (fill <= 0) continue;
      // The fill keeps the left part: a box from x 100 to 300 filled to 0.25 ends at x 150.
      const float right = box.min.x + (box.max.x - box.min.x) * fill;
      out.push_back({Quad(box.min.x, box.min.y, right, box.max.y, color)});
      continue;
    }
    const Vec2 size = box.Size();
    // Skipping Get also leaves the label's cache entry unused, so EndFrame frees its texture.
    if (size.x < 1 || size.y < 1) continue;
    // The font size follows the layout's scale, so text is rendered at its final size instead of
    // being stretched: size 16 at scale 1.5 gives 24 pixels.
    const int pixels = std::max(
        1, static_cast<int>(
               std::lround(static_cast<float>(std::max(1, label->FontSize())) * layout.scale)));
    const TextCache::Texture* tex = text.Get({label, 0}, label->ShownText(), pixels,
                                             static_cast<int>(size.x), label->Alignment());
    if (!tex) continue;
    const auto w = static_cast<float>(tex->width), h = static_cast<float>(tex->height);
    // Text 41 wide centred in a box 100 wide from x 10 starts at 39.5, rounded to 40. Text larger
    // than its box runs over the edges, and the clip cuts it there.
    float x = box.min.x;
    if (label->Alignment() == TextAlignment::Center) x += (size.x - w) * 0.5f;
    if (label->Alignment() == TextAlignment::Right) x = box.max.x - w;
    // Whole pixels keep the glyphs as sharp as they were rendered.
    x = std::round(x);
    float y = box.min.y + (size.y - h) * 0.5f;
    if (label->VerticalAlignment() == VerticalAlignment::Top) y = box.max.y - h;
    if (label->VerticalAlignment() == VerticalAlignment::Bottom) y = box.min.y;
    y = std::round(y);
    UiItem item{Quad(x, y, x + w, y + h, color), tex->id};
    item.serial = tex->serial;
    // The clip is the label's box rounded outwards: x from 10.4 to 50.2 gives a start of 10 and a
    // width of 41.
    const int x0 = static_cast<int>(std::floor(box.min.x)),
              y0 = static_cast<int>(std::floor(box.min.y));
    item.clip[0] = x0;
    item.clip[1] = y0;
    item.clip[2] = static_cast<int>(std::ceil(box.max.x)) - x0;
    item.clip[3] = static_cast<int>(std::ceil(box.max.y)) - y0;
    out.push_back(item);
    ++stats.textLabels;
  }
  // Rectangles with zero alpha are counted here too, although UiPainter::Draw leaves them out.
  stats.uiRects +=
      static_cast<int>(std::count_if(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                                     [](const UiItem& i) { return i.texture == 0; }));
}

}  // namespace engine::render
