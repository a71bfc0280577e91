#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/renderer.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/dynamic_resolution.hpp"
#include "engine/ui/rect_transform.hpp"
#include "tests/engine/render/render_fixture.hpp"

namespace {

using engine::render::DynamicResolution;

constexpr double kSlow = 1.0 / 30, kSteady = 1.0 / 60;

// Feeds `frames` frames of `seconds` each and returns the scale after the last.
float Feed(DynamicResolution& r, int frames, double seconds, float pixelRatio) {
  float scale = r.Scale();
  for (int i = 0; i < frames; ++i) scale = r.FrameTook(seconds, pixelRatio);
  return scale;
}

TEST(DynamicResolution, StepsDownWhileFramesRunLongButNeverBelowOnePixelPerPoint) {
  struct Case {
    float pixelRatio;
    float floor;
  };
  for (const Case c : {Case{1, 1}, Case{2, 0.5f}, Case{3, 1.0f / 3}, Case{0, 1}, Case{NAN, 1},
                       Case{0.5f, 1}}) {
    DynamicResolution r;
    EXPECT_FLOAT_EQ(Feed(r, 2, kSlow, c.pixelRatio), 1) << "two long frames are not a trend";
    const float once = Feed(r, 1, kSlow, c.pixelRatio);
    EXPECT_FLOAT_EQ(once, std::max(c.floor, 0.85f)) << "ratio " << c.pixelRatio;
    EXPECT_FLOAT_EQ(Feed(r, 300, kSlow, c.pixelRatio), c.floor) << "ratio " << c.pixelRatio;
  }
}

TEST(DynamicResolution, StepsBackUpWithHeadroomAndWaitsLongerAfterAnUpThatFailed) {
  DynamicResolution r;
  const float low = Feed(r, 6, kSlow, 3);  // two steps down
  EXPECT_FLOAT_EQ(low, 0.85f * 0.85f);
  EXPECT_FLOAT_EQ(Feed(r, 119, kSteady, 3), low);
  const float up = Feed(r, 1, kSteady, 3);
  EXPECT_FLOAT_EQ(up, 0.85f);
  // That step was too much for this display: back down, and the next try waits twice as long.
  EXPECT_FLOAT_EQ(Feed(r, 3, kSlow, 3), low);
  EXPECT_FLOAT_EQ(Feed(r, 239, kSteady, 3), low);
  EXPECT_FLOAT_EQ(Feed(r, 1, kSteady, 3), 0.85f);
  // This time it holds, and the steps after it wait the usual time again, up to every pixel.
  EXPECT_FLOAT_EQ(Feed(r, 240, kSteady, 3), 1);
  EXPECT_FLOAT_EQ(Feed(r, 1000, kSteady, 3), 1);
}

// The scene drawn at half the frame's size and scaled up onto it; the interface drawn at every
// pixel, so a one-pixel line stays one pixel wide.
TEST(SceneRendererDraw, AScaledSceneFillsTheFrameUnderAFullResolutionInterface) {
  HOPFILL_OPEN_TEST_WINDOW(window, 100, 80);
  testing_world::TestWorld world;
  auto& e = world.Engine();
  auto& cube = e.CreateObject("cube");
  cube.Transform().SetPosition({0, 0, 2});
  cube.AddComponent<engine::Renderer>().GetMaterial().color = engine::Color::Red();
  auto& cam = e.CreateObject("Main Camera");
  cam.AddComponent<engine::Camera>().background = engine::Color::Black();
  auto& line = e.CreateObject("line");
  auto& rect = line.AddComponent<engine::RectTransform>();
  rect.SetAnchorMin({0, 0});
  rect.SetAnchorMax({0, 1});
  rect.SetPivot({0, 0.5f});
  rect.SetAnchoredPosition({33, 0});
  rect.SetSizeDelta({1, 0});
  line.AddComponent<engine::render::ScreenRect>().color = engine::Color::Green();

  engine::render::SceneRenderer renderer(*window);
  for (const float scale : {0.5f, 1.0f}) {
    renderer.SetSceneScale(scale);
    renderer.Draw(e);
    const int w = window->Width(), h = window->Height();
    EXPECT_EQ(renderer.LastStats().sceneWidth, static_cast<int>(std::lround(w * scale)));
    EXPECT_EQ(renderer.LastStats().sceneHeight, static_cast<int>(std::lround(h * scale)));
    const engine::Texture frame = window->ReadFrame();
    const engine::Color centre = frame.GetPixel(w / 2, h / 2);
    EXPECT_GT(centre.r, 0.5f) << "scale " << scale;
    EXPECT_LT(centre.g, 0.15f) << "scale " << scale;
    const engine::Color corner = frame.GetPixel(2, 2);
    EXPECT_LT(corner.r + corner.g + corner.b, 0.05f) << "scale " << scale;
    EXPECT_GT(frame.GetPixel(33, 10).g, 0.9f) << "scale " << scale;
    EXPECT_LT(frame.GetPixel(34, 10).g, 0.1f) << "scale " << scale;
    EXPECT_LT(frame.GetPixel(32, 10).g, 0.1f) << "scale " << scale;
  }
}

}  // namespace
