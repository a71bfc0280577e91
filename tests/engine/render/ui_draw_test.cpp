#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.hpp"
#include "engine/core/renderer.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/raycast.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_event_system.hpp"
#include "tests/engine/render/render_fixture.hpp"

namespace {

using engine::Color;
using engine::Vec2;

const Color kBackground{0.0f, 0.0f, 0.2f, 1.0f};

/// A portrait phone canvas (1080 x 1920 reference) over a plain background.
struct UiScene {
  testing_world::TestWorld world;
  engine::SceneObject* canvas = nullptr;
  UiScene() {
    auto& e = world.Engine();
    auto& cam = e.CreateObject("Main Camera").AddComponent<engine::Camera>();
    cam.background = kBackground;
    canvas = &e.CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
  }
  /// An element anchored (anchors = pivot = `anchor`) at `position` with `size`, canvas units.
  engine::SceneObject& Element(const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                               engine::SceneObject* parent = nullptr) {
    auto& o = world.Engine().CreateObject(name, &(parent ? parent : canvas)->Transform());
    auto& r = o.AddComponent<engine::RectTransform>();
    r.SetAnchorMin(anchor);
    r.SetAnchorMax(anchor);
    r.SetPivot(anchor);
    r.SetAnchoredPosition(position);
    r.SetSizeDelta(size);
    return o;
  }
};

struct Counts {
  int inside = 0;        // pixels of (nearly) the text colour inside the rectangle
  int strayOutside = 0;  // pixels that are not the background outside it
};

Counts CountText(const engine::Texture& frame, const engine::UiRect& r, const Color& text) {
  Counts c;
  for (int y = 0; y < frame.Height(); ++y) {
    for (int x = 0; x < frame.Width(); ++x) {
      const Color p = frame.GetPixel(x, y);
      const bool in = x >= r.min.x && x < r.max.x && y >= r.min.y && y < r.max.y;
      const float dText = std::abs(p.r - text.r) + std::abs(p.g - text.g) + std::abs(p.b - text.b);
      const float dBack = std::abs(p.r - kBackground.r) + std::abs(p.g - kBackground.g) +
                          std::abs(p.b - kBackground.b);
      if (in && dText < 0.1f) ++c.inside;
      if (!in && dBack > 0.02f) ++c.strayOutside;
    }
  }
  return c;
}

// The label's text is drawn where its rectangle is, in its colour, and nothing of it spills out
// (long text wraps and is cut at the rectangle), in a phone-shaped and a desktop-shaped window;
// the rectangle is the one the pointer hits.
TEST(UiDraw, ALabelIsDrawnInsideItsRectangleInPortraitAndLandscape) {
  struct Case {
    const char* what;
    int width, height;
    Vec2 anchor, position, size;
    const char* text;
    engine::TextAlignment alignment;
    engine::VerticalAlignment vertical = engine::VerticalAlignment::Middle;
  } cases[] = {
      {"portrait, top centre",
       270,
       480,
       {0.5f, 1},
       {0, -100},
       {600, 160},
       "Level 12",
       engine::TextAlignment::Center},
      {"landscape, top centre",
       640,
       360,
       {0.5f, 1},
       {0, -100},
       {600, 160},
       "Level 12",
       engine::TextAlignment::Center},
      {"portrait, bottom-left corner, wrapped and cut",
       270,
       480,
       {0, 0},
       {40, 40},
       {500, 150},
       "Current level: 12 and many more words than the box can hold",
       engine::TextAlignment::Left},
      {"landscape, right edge, right-aligned",
       640,
       360,
       {1, 0.5f},
       {-30, 0},
       {400, 120},
       "<b>Coins</b> <color=yellow>99</color>",
       engine::TextAlignment::Right},
      {"portrait, a tall box, text at its top",
       270,
       480,
       {0.5f, 0.5f},
       {0, 0},
       {800, 900},
       "Level\ncomplete",
       engine::TextAlignment::Center,
       engine::VerticalAlignment::Top},
      {"landscape, a tall box, text at its bottom",
       640,
       360,
       {0.5f, 0.5f},
       {0, 0},
       {800, 900},
       "Retry",
       engine::TextAlignment::Left,
       engine::VerticalAlignment::Bottom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HOPFILL_OPEN_TEST_WINDOW(window, c.width, c.height);
    UiScene scene;
    auto& o = scene.Element("label", c.anchor, c.position, c.size);
    auto& label = o.AddComponent<engine::Text>();
    label.SetText(c.text);
    label.SetFontSize(90);
    label.SetAlignment(c.alignment);
    label.SetVerticalAlignment(c.vertical);
    label.SetColor(Color::Green());
    engine::render::SceneRenderer renderer(*window);
    renderer.Draw(scene.world.Engine());
    ASSERT_EQ(renderer.LastStats().textLabels, 1);

    const engine::UiRect r = engine::LayoutOf(*o.GetComponent<engine::RectTransform>(),
                                              window->Width(), window->Height())
                                 .Screen();
    EXPECT_GE(r.min.x, 0);
    EXPECT_LE(r.max.x, window->Width());
    const Counts n = CountText(window->ReadFrame(), r, Color::Green());
    EXPECT_GT(n.inside, 30);
    EXPECT_EQ(n.strayOutside, 0);
    // Where the alignments put it: the text's pixels lie in the third of the box they name.
    if (c.vertical != engine::VerticalAlignment::Middle) {
      const float third = (r.max.y - r.min.y) / 3;
      engine::UiRect part = r;
      if (c.vertical == engine::VerticalAlignment::Top) part.min.y = r.max.y - third;
      if (c.vertical == engine::VerticalAlignment::Bottom) part.max.y = r.min.y + third;
      EXPECT_EQ(CountText(window->ReadFrame(), part, Color::Green()).inside, n.inside);
    }

    // The pointer hits the same rectangle that was drawn.
    scene.world.Engine().Input().SetScreenSize(window->Width(), window->Height());
    auto& ui = scene.world.Engine().Extension<engine::UiEventSystem>();
    EXPECT_EQ(ui.HitTest((r.min + r.max) * 0.5f), &o);
    EXPECT_EQ(ui.HitTest(r.min - Vec2(2, 2)), nullptr);
  }
}

// A label that stays the same costs no upload; one that changes costs one, on the frame it
// changes; a new colour is a tint and costs none.
TEST(UiDraw, LabelsAreUploadedOnlyWhenTheirTextChanges) {
  HOPFILL_OPEN_TEST_WINDOW(window, 270, 480);
  UiScene scene;
  auto& still =
      scene.Element("still", {0.5f, 1}, {0, -100}, {600, 160}).AddComponent<engine::Text>();
  still.SetText("Level 1");
  auto& counter =
      scene.Element("counter", {0.5f, 0}, {0, 100}, {600, 160}).AddComponent<engine::Text>();
  counter.SetText("0");
  engine::render::SceneRenderer renderer(*window);
  renderer.Draw(scene.world.Engine());
  EXPECT_EQ(renderer.LastStats().textUploads, 2);
  struct Step {
    const char* what;
    std::string counterText;
    Color counterColor;
    int uploads;
  } steps[] = {
      {"nothing changed", "0", Color::White(), 0},
      {"nothing changed again", "0", Color::White(), 0},
      {"the counter rose", "1", Color::White(), 1},
      {"the counter was set to what it shows", "1", Color::White(), 0},
      {"the counter's colour changed", "1", Color::Red(), 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    counter.SetText(s.counterText);
    counter.SetColor(s.counterColor);
    renderer.Draw(scene.world.Engine());
    EXPECT_EQ(renderer.LastStats().textUploads, s.uploads);
    EXPECT_EQ(renderer.LastStats().textLabels, 2);
  }
  // A label switched off and on again is made again: what is not drawn is not kept.
  still.Object().SetActive(false);
  renderer.Draw(scene.world.Engine());
  EXPECT_EQ(renderer.LastStats().textLabels, 1);
  still.Object().SetActive(true);
  renderer.Draw(scene.world.Engine());
  EXPECT_EQ(renderer.LastStats().textUploads, 1);
}

// A font that is not there is one clear error line, not a crash, and the rest still draws.
TEST(UiDraw, AMissingFontIsOneErrorLine) {
  HOPFILL_OPEN_TEST_WINDOW(window, 100, 100);
  UiScene scene;
  auto& box = scene.Element("box", {0.5f, 0.5f}, {0, 0}, {400, 400});
  box.AddComponent<engine::Image>().SetColor(Color::Red());
  scene.Element("label", {0.5f, 0.5f}, {0, 0}, {400, 400}, &box)
      .AddComponent<engine::Text>()
      .SetText("Level 3");
  engine::render::SceneRenderer renderer(*window);
  renderer.SetFontPath("/nonexistent/fonts/NoSuchFont.ttf");
  renderer.SetOverlayText({"60 fps"});
  for (int i = 0; i < 3; ++i) renderer.Draw(scene.world.Engine());
  int errors = 0;
  for (const engine::LogLine& l : scene.world.LogLines()) {
    if (l.text.find("/nonexistent/fonts/NoSuchFont.ttf") != std::string::npos) {
      EXPECT_EQ(l.level, engine::LogLevel::Error);
      ++errors;
    }
  }
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(renderer.LastStats().textLabels, 0);
  const Color centre = window->ReadFrame().GetPixel(50, 50);
  EXPECT_GT(centre.r, 0.9f);
}

// The button tints its target graphic: normal, pressed while held, and dimmed when not
// interactable (which also ignores the press).
TEST(UiDraw, ButtonLooksFollowPressAndInteractable) {
  HOPFILL_OPEN_TEST_WINDOW(window, 108, 192);
  UiScene scene;
  auto& e = scene.world.Engine();
  auto& o = scene.Element("button", {0.5f, 0.5f}, {0, 0}, {800, 800});
  o.AddComponent<engine::Image>().SetColor(Color::White());
  auto& button = o.AddComponent<engine::Button>();
  button.pressedColor = Color::Red();
  button.disabledColor = Color{0, 0, 1, 1};
  int clicks = 0;
  button.OnClick().AddListener([&clicks] { ++clicks; });
  engine::render::SceneRenderer renderer(*window);
  const auto centre = [&] {
    renderer.Draw(e);
    return window->ReadFrame().GetPixel(54, 96);
  };
  const auto near = [](const Color& a, const Color& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 0.03f;
  };
  e.Input().SetScreenSize(108, 192);
  const auto frame = [&](bool press, bool release) {
    e.Input().SetMousePosition({54, 96});
    if (press) e.Input().PressMouse(0);
    if (release) e.Input().ReleaseMouse(0);
    e.Extension<engine::UiEventSystem>().Process();
    e.Input().BeginFrame();
  };
  EXPECT_TRUE(near(centre(), Color::White()));
  frame(true, false);
  EXPECT_TRUE(button.IsPressed());
  EXPECT_TRUE(near(centre(), Color::Red()));
  frame(false, true);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(near(centre(), Color::White()));
  button.SetInteractable(false);
  EXPECT_TRUE(near(centre(), Color{0, 0, 1, 1}));
  frame(true, false);
  EXPECT_FALSE(button.IsPressed());
  EXPECT_TRUE(near(centre(), Color{0, 0, 1, 1}));
  frame(false, true);
  EXPECT_EQ(clicks, 1);
}

// A bar's image drawn to its fill amount, from the left.
TEST(UiDraw, AnImageIsDrawnToItsFillAmount) {
  HOPFILL_OPEN_TEST_WINDOW(window, 108, 192);
  UiScene scene;
  auto& bar = scene.Element("bar", {0.5f, 0.5f}, {0, 0}, {1000, 100});  // x 4 .. 104 pixels
  auto& image = bar.AddComponent<engine::Image>();
  image.SetColor(Color::Red());
  engine::render::SceneRenderer renderer(*window);
  for (const float fill : {0.0f, 0.25f, 0.5f, 1.0f, 2.0f}) {
    SCOPED_TRACE(fill);
    image.SetFillAmount(fill);
    renderer.Draw(scene.world.Engine());
    const engine::Texture frame = window->ReadFrame();
    int red = 0;
    for (int x = 0; x < frame.Width(); ++x) red += frame.GetPixel(x, 96).r > 0.9f ? 1 : 0;
    EXPECT_NEAR(red, 100 * std::min(fill, 1.0f), 1.0f);
    if (fill > 0) {
      EXPECT_GT(frame.GetPixel(5, 96).r, 0.9f);  // it grows from the left edge
    }
  }
}

// Canvases are drawn by sorting order whatever order they were made in, and within a canvas a
// child is drawn over its parent.
TEST(UiDraw, HigherCanvasesAndChildrenAreDrawnOnTop) {
  HOPFILL_OPEN_TEST_WINDOW(window, 108, 192);
  UiScene scene;  // its canvas has order 0
  auto& e = scene.world.Engine();
  auto& upper = e.CreateObject("Upper");
  upper.AddComponent<engine::Canvas>().sortingOrder = 1;
  auto& top = scene.Element("top", {0.5f, 0.5f}, {0, 0}, {400, 400}, &upper);
  top.AddComponent<engine::Image>().SetColor(Color::Red());
  auto& under = scene.Element("under", {0.5f, 0.5f}, {0, 0}, {1000, 1000});  // made later
  under.AddComponent<engine::Image>().SetColor(Color::Blue());
  auto& child = scene.Element("child", {0, 0}, {0, 0}, {200, 200}, &under);
  child.AddComponent<engine::Image>().SetColor(Color::Green());
  engine::render::SceneRenderer renderer(*window);
  renderer.Draw(e);
  const engine::Texture frame = window->ReadFrame();
  EXPECT_GT(frame.GetPixel(54, 96).r, 0.9f);     // the upper canvas's image
  EXPECT_GT(frame.GetPixel(10, 56).g, 0.9f);     // the child over its parent, lower-left
  EXPECT_GT(frame.GetPixel(90, 140).b, 0.9f);    // the parent where nothing covers it
  EXPECT_EQ(renderer.LastStats().drawCalls, 1);  // all rectangles in one draw
}

// A press lands on what is drawn: every pixel the cube covers casts a ray that hits its collider,
// and no other pixel does, through a turned perspective camera and an orthographic one.
TEST(UiDraw, ThePointersRayHitsWhatIsDrawnThere) {
  HOPFILL_OPEN_TEST_WINDOW(window, 96, 64);
  for (const bool orthographic : {false, true}) {
    SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
    testing_world::TestWorld world;
    auto& e = world.Engine();
    auto& camObject = e.CreateObject("Main Camera");
    camObject.Transform().SetPosition({1, 2, -6});
    camObject.Transform().SetEulerAngles({15, -10, 0});
    auto& cam = camObject.AddComponent<engine::Camera>();
    cam.background = Color::Black();
    cam.orthographic = orthographic;
    cam.orthographicSize = 3;
    auto& cube = e.CreateObject("cube");
    cube.Transform().SetPosition({-0.5f, 0.5f, 1});
    auto& r = cube.AddComponent<engine::Renderer>();
    r.SetMesh("cube");
    r.GetMaterial().color = Color::Red();
    r.GetMaterial().shading = engine::Shading::Unlit;
    cube.AddComponent<engine::BoxCollider>();
    engine::render::SceneRenderer renderer(*window);
    renderer.Draw(e);
    const engine::Texture frame = window->ReadFrame();
    int covered = 0, disagree = 0;
    for (int y = 0; y < frame.Height(); ++y) {
      for (int x = 0; x < frame.Width(); ++x) {
        const Color p = frame.GetPixel(x, y);
        const bool drawn = p.r > 0.9f, empty = p.r < 0.1f;
        if (!drawn && !empty) continue;  // an edge pixel, half covered
        const engine::Ray ray = engine::ScreenPointToRay(
            cam, {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}, frame.Width(),
            frame.Height());
        const bool hit = engine::Raycast(e, ray).has_value();
        covered += drawn ? 1 : 0;
        disagree += hit != drawn ? 1 : 0;
      }
    }
    EXPECT_GT(covered, 50);
    EXPECT_EQ(disagree, 0);
  }
}

}  // namespace
