#include "engine/render/ui_pass.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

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
  int order = 0;
  for (const Transform* t = &o.Transform(); t; t = t->Parent()) {
    for (const Canvas* c : t->Object().GetComponents<Canvas>()) {
      if (c->Enabled()) order = c->sortingOrder;
    }
  }
  return order;
}

}  // namespace

bool SameItems(const std::vector<UiItem>& a, const std::vector<UiItem>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const UiItem& x, const UiItem& y) {
    return std::equal(std::begin(x.quad.rect), std::end(x.quad.rect), std::begin(y.quad.rect)) &&
           std::equal(std::begin(x.quad.color), std::end(x.quad.color), std::begin(y.quad.color)) &&
           x.texture == y.texture && std::equal(std::begin(x.clip), std::end(x.clip), std::begin(y.clip));
  });
}

UiInstance Quad(float x0, float y0, float x1, float y1, const Color& c) {
  return {{x0, y0, x1, y1}, {c.r, c.g, c.b, c.a}};
}

void ListUiItems(const UiSources& sources, int width, int height, TextCache& text,
                 std::vector<UiItem>& out, DrawStats& stats) {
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
      if (g == graphic) color = Tinted(color, tint);
    }
    const auto* label = dynamic_cast<const Text*>(graphic);
    if (!label) {
      const auto* image = dynamic_cast<const Image*>(graphic);
      const float fill = image ? std::clamp(image->FillAmount(), 0.0f, 1.0f) : 1.0f;
      if (fill <= 0) continue;
      const float right = box.min.x + (box.max.x - box.min.x) * fill;
      out.push_back({Quad(box.min.x, box.min.y, right, box.max.y, color)});
      continue;
    }
    const Vec2 size = box.Size();
    if (size.x < 1 || size.y < 1) continue;
    const int pixels = std::max(
        1, static_cast<int>(
               std::lround(static_cast<float>(std::max(1, label->FontSize())) * layout.scale)));
    const TextCache::Texture* tex = text.Get({label, 0}, label->ShownText(), pixels,
                                             static_cast<int>(size.x), label->Alignment());
    if (!tex) continue;
    const auto w = static_cast<float>(tex->width), h = static_cast<float>(tex->height);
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
    const int x0 = static_cast<int>(std::floor(box.min.x)),
              y0 = static_cast<int>(std::floor(box.min.y));
    item.clip[0] = x0;
    item.clip[1] = y0;
    item.clip[2] = static_cast<int>(std::ceil(box.max.x)) - x0;
    item.clip[3] = static_cast<int>(std::ceil(box.max.y)) - y0;
    out.push_back(item);
    ++stats.textLabels;
  }
  stats.uiRects +=
      static_cast<int>(std::count_if(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                                     [](const UiItem& i) { return i.texture == 0; }));
}

}  // namespace engine::render
