/*
 * Builds a picture once, at creation, by scanning each row left to right and giving each stretch
 * of equal, visible colour its own anchored child rectangle.
 */
#include "game/ui/pixel_image.hpp"

#include <fmt/format.h>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"

namespace hopfill {

void PixelImage::OnCreate() {
  if (!image || image->Width() <= 0 || image->Height() <= 0) return;
  if (!GetComponent<engine::RectTransform>()) {
    engine::Log::Warning("PixelImage on {} needs a RectTransform to draw into",
                         Object().Transform().Path());
    return;
  }
  engine::Engine& engine = Object().OwnerEngine();
  const float w = static_cast<float>(image->Width());
  const float h = static_cast<float>(image->Height());
  for (int y = 0; y < image->Height(); ++y) {
    int x = 0;
    while (x < image->Width()) {
      const engine::Color c = image->GetPixel(x, y);
      int end = x + 1;
      while (end < image->Width() && image->GetPixel(end, y) == c) ++end;
      if (c.a > 0.0f) {
        engine::SceneObject& run =
            engine.CreateObject(fmt::format("Run{}", runs_), &Object().Transform());
        auto& rect = run.AddComponent<engine::RectTransform>();
        // Anchors are fractions of the parent: in an image 8 pixels wide, pixels 2 to 4 give x = 2
        // and end = 5, so the run spans 0.25 to 0.625.
        rect.SetAnchorMin({static_cast<float>(x) / w, static_cast<float>(y) / h});
        rect.SetAnchorMax({static_cast<float>(end) / w, static_cast<float>(y + 1) / h});
        rect.SetSizeDelta({0.0f, 0.0f});
        auto& img = run.AddComponent<engine::Image>();
        img.SetColor(c);
        // The runs are decoration, so they stay out of pointer hits meant for other elements.
        img.SetRaycastTarget(false);
        ++runs_;
      }
      x = end;
    }
  }
}

}  // namespace hopfill
