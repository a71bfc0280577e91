/*
 * Checks the scale a canvas picks for a screen size and where anchored elements end up with it.
 * The first test asks a bare Canvas for its factor; the second lays out three elements under a
 * canvas for several sizes and compares their edges with the authored distances times that factor.
 * Sizes are passed in as arguments, so no window has to be resized.
 */
#include "engine/ui/canvas.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene_object.hpp"
#include "tests/common/test_world.hpp"

namespace {

using engine::ScreenMatchMode;
using engine::Vec2;

TEST(Canvas, ScaleFactorByMatchMode) {
  struct Case {
    const char* what;
    int width, height;
    ScreenMatchMode mode;
    // Expected against a reference of 1080 by 1920. For 960 by 540 the ratios are 0.889 and 0.281:
    // Expand takes the smaller, Shrink the larger, and the halfway match their geometric mean,
    // 0.5.
    float scale;
  } cases[] = {
      {"phone at half size: every mode halves", 540, 960, ScreenMatchMode::Expand, 0.5f},
      {"phone at half size, shrink", 540, 960, ScreenMatchMode::Shrink, 0.5f},
      {"phone at half size, matched", 540, 960, ScreenMatchMode::MatchWidthOrHeight, 0.5f},
      {"desktop: the full height fits", 960, 540, ScreenMatchMode::Expand, 540.0f / 1920},
      {"desktop: the width covers", 960, 540, ScreenMatchMode::Shrink, 960.0f / 1080},
      {"desktop, matched halfway", 960, 540, ScreenMatchMode::MatchWidthOrHeight,
       std::sqrt(960.0f / 1080 * 540.0f / 1920)},
      {"a taller phone: the width fits", 1080, 2400, ScreenMatchMode::Expand, 1.0f},
      {"no screen yet", 0, 0, ScreenMatchMode::Expand, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Canvas canvas;
    canvas.screenMatchMode = c.mode;
    EXPECT_NEAR(canvas.ScaleFactor(c.width, c.height), c.scale, 1e-5f);
    // The reference area must fit the screen on both axes. Without a screen the factor is 1, which
    // cannot fit a width of 0, so that row is left out.
    if (c.mode == ScreenMatchMode::Expand && c.width > 0) {
      const float s = canvas.ScaleFactor(c.width, c.height);
      EXPECT_LE(1080 * s, static_cast<float>(c.width) + 1e-3f);
      EXPECT_LE(1920 * s, static_cast<float>(c.height) + 1e-3f);
    }
  }
}

// Elements anchored to an edge or a corner stay there, at their authored distance scaled, in a
// phone-shaped and a desktop-shaped screen alike.
TEST(Canvas, AnchorsKeepElementsAtTheirEdges) {
  testing_world::TestWorld world;
  auto& e = world.Engine();
  auto& root = e.CreateObject("Canvas");
  root.AddComponent<engine::Canvas>();
  const auto element = [&](Vec2 anchor, Vec2 position) -> engine::RectTransform& {
    auto& r = e.CreateObject("e", &root.Transform()).AddComponent<engine::RectTransform>();
    // Anchors and pivot on one point make the anchored position the distance from a screen corner
    // or edge to the same one of the element.
    r.SetAnchorMin(anchor);
    r.SetAnchorMax(anchor);
    r.SetPivot(anchor);
    r.SetAnchoredPosition(position);
    r.SetSizeDelta({200, 100});
    return r;
  };
  auto& topRight = element({1, 1}, {-40, -60});
  auto& bottomCentre = element({0.5f, 0}, {0, 200});
  auto& stretched = e.CreateObject("bar", &root.Transform()).AddComponent<engine::RectTransform>();
  stretched.SetAnchorMin({0, 1});
  stretched.SetAnchorMax({1, 1});
  stretched.SetPivot({0.5f, 1});
  // Between anchors that span the width, -100 means 100 narrower than the screen, which the
  // centred pivot splits into 50 on each side.
  stretched.SetSizeDelta({-100, 120});
  for (const auto& [w, h] : {std::pair{540, 960}, std::pair{960, 540}, std::pair{1200, 1200}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const float s = root.GetComponent<engine::Canvas>()->ScaleFactor(w, h);
    const engine::UiRect a = engine::LayoutOf(topRight, w, h).Screen();
    // At 540 by 960 the factor is 0.5, so the right edge lies at 540 - 20 = 520.
    EXPECT_NEAR(a.max.x, static_cast<float>(w) - 40 * s, 1e-3f);
    EXPECT_NEAR(a.max.y, static_cast<float>(h) - 60 * s, 1e-3f);
    EXPECT_NEAR(a.Size().x, 200 * s, 1e-3f);
    const engine::UiRect b = engine::LayoutOf(bottomCentre, w, h).Screen();
    EXPECT_NEAR((b.min.x + b.max.x) / 2, static_cast<float>(w) / 2, 1e-3f);
    EXPECT_NEAR(b.min.y, 200 * s, 1e-3f);
    const engine::UiRect c = engine::LayoutOf(stretched, w, h).Screen();
    EXPECT_NEAR(c.min.x, 50 * s, 1e-3f);
    EXPECT_NEAR(c.max.x, static_cast<float>(w) - 50 * s, 1e-3f);
    EXPECT_NEAR(c.max.y, static_cast<float>(h), 1e-3f);
  }
}

}  // namespace
