/*
 * Draws small scenes into a test window and judges the result by reading pixels back and by the
 * renderer's counters. The usual path is a fresh TestWorld, objects from AddShape and AddCamera, a
 * SceneRenderer bound to the window, one Draw, then Pixel or ReadFrame against an expected colour.
 * LastStats tells what was submitted, which catches work that leaves no visible trace. Later tests
 * cover screen rectangles, overlay text, saved screenshots and a renderer that outlives its
 * window's context.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/log.hpp"
#include "engine/core/renderer.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/io/png.hpp"
#include "engine/ui/rect_transform.hpp"
#include "tests/engine/render/render_fixture.hpp"

namespace {

using engine::Color;
using engine::Vec3;

// Names the object after its mesh. The mesh is just a string here, so a name the renderer does not
// know is accepted and shows its effect only at Draw. The engine keeps the object; callers get a
// reference to change or hide it.
engine::SceneObject& AddShape(engine::Engine& e, const std::string& mesh, Vec3 position,
                              Color color, engine::Shading shading = engine::Shading::Lit) {
  auto& o = e.CreateObject(mesh);
  o.Transform().SetPosition(position);
  auto& r = o.AddComponent<engine::Renderer>();
  r.SetMesh(mesh);
  r.GetMaterial().color = color;
  r.GetMaterial().shading = shading;
  return o;
}

// Returns the camera component, so that a caller can set the background or the projection in the
// same statement, before the first Draw.
engine::Camera& AddCamera(engine::Engine& e, Vec3 position, Vec3 euler = Vec3(0.0f)) {
  auto& o = e.CreateObject("Main Camera");
  o.Transform().SetPosition(position);
  o.Transform().SetEulerAngles(euler);
  return o.AddComponent<engine::Camera>();
}

// Reads the whole frame for one pixel, so loops over many pixels should hold on to one frame
// instead. Here y counts upwards from the bottom row.
Color Pixel(engine::render::Window& w, int x, int y) { return w.ReadFrame().GetPixel(x, y); }

// Loose enough for a lit surface, which may be darker than its material's colour, yet it rejects
// backgrounds such as green, blue or black.
bool RedIsh(const Color& c) { return c.r > 0.5f && c.g < 0.15f && c.b < 0.15f; }

// The default allows two and a half steps of an 8-bit channel for rounding. Alpha is not compared.
bool Near(const Color& a, const Color& b, float tolerance = 2.5f / 255) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

// A red cube two units in front of the camera covers the frame's centre, however it is seen.
TEST(SceneRendererDraw, RedCubeInFrontCoversTheCentre) {
  HOPFILL_OPEN_TEST_WINDOW(window, 64, 48);
  struct Case {
    const char* what;
    bool camera;
    bool orthographic;
    engine::Shading shading;
    bool kept;
  } cases[] = {
      {"perspective camera, lit", true, false, engine::Shading::Lit, false},
      {"orthographic camera, lit", true, true, engine::Shading::Lit, false},
      {"no camera: the default view frames it", false, false, engine::Shading::Lit, false},
      {"unlit shading", true, false, engine::Shading::Unlit, false},
      {"an object kept across loads", true, false, engine::Shading::Lit, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The window is shared by all cases, but world and renderer are new each time, so even an
    // object marked to survive loads ends with its own case.
    testing_world::TestWorld world;
    auto& e = world.Engine();
    auto& cube = AddShape(e, "cube", {0, 0, 2}, Color::Red(), c.shading);
    if (c.kept) e.DontDestroyOnLoad(cube);
    if (c.camera) AddCamera(e, {0, 0, 0}).orthographic = c.orthographic;
    engine::render::SceneRenderer renderer(*window);
    renderer.Draw(e);
    const Color centre = Pixel(*window, 32, 24);
    EXPECT_TRUE(RedIsh(centre)) << centre.r << " " << centre.g << " " << centre.b;
    // Unlit must give the material's colour itself, not just something reddish.
    if (c.shading == engine::Shading::Unlit) {
      EXPECT_TRUE(Near(centre, Color::Red()));
    }
    // One instance also for the kept object: it must be neither missed nor drawn twice.
    EXPECT_EQ(renderer.LastStats().instances, 1);
  }
}

// The camera's +x is the frame's right and its +y the top, so boards are not drawn mirrored.
TEST(SceneRendererDraw, WorldAxesKeepTheirSides) {
  HOPFILL_OPEN_TEST_WINDOW(window, 64, 64);
  struct Case {
    Vec3 position;
    int x, y;  // a pixel the cube must cover
  } cases[] = {
      {{1.2f, 0, 4}, 52, 32},
      {{-1.2f, 0, 4}, 12, 32},
      {{0, 1.2f, 4}, 32, 52},
      {{0, -1.2f, 4}, 32, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position.x << ", " << c.position.y);
    testing_world::TestWorld world;
    auto& e = world.Engine();
    AddShape(e, "cube", c.position, Color::Red(), engine::Shading::Unlit);
    AddCamera(e, {0, 0, 0});
    engine::render::SceneRenderer renderer(*window);
    renderer.Draw(e);
    EXPECT_TRUE(RedIsh(Pixel(*window, c.x, c.y)));
    // The same pixel mirrored through the centre, for example (12, 32) for (52, 32), must stay
    // empty. A flipped axis would therefore fail both checks.
    EXPECT_FALSE(RedIsh(Pixel(*window, 64 - c.x, 64 - c.y)));
  }
}

// Only enabled renderers on objects active in the hierarchy are drawn.
TEST(SceneRendererDraw, HiddenThingsAreNotDrawn) {
  HOPFILL_OPEN_TEST_WINDOW(window, 64, 48);
  struct Case {
    const char* what;
    // A plain function pointer is enough, as the lambdas below capture nothing and convert to it.
    void (*hide)(engine::Engine&, engine::SceneObject&);
  } cases[] = {
      {"object switched off", [](engine::Engine&, engine::SceneObject& o) { o.SetActive(false); }},
      {"renderer disabled",
       [](engine::Engine&, engine::SceneObject& o) {
         o.GetComponent<engine::Renderer>()->SetEnabled(false);
       }},
      {"parent switched off",
       [](engine::Engine& e, engine::SceneObject& o) {
         auto& parent = e.CreateObject("parent");
         o.Transform().SetParent(&parent.Transform());
         // The cube itself stays switched on; only its parent is off, so the renderer has to
         // respect the state of the whole hierarchy.
         parent.SetActive(false);
       }},
      {"unknown mesh",
       [](engine::Engine&, engine::SceneObject& o) {
         o.GetComponent<engine::Renderer>()->SetMesh("teapot");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_world::TestWorld world;
    auto& e = world.Engine();
    auto& cube = AddShape(e, "cube", {0, 0, 2}, Color::Red());
    // The cube would cover the centre, so seeing this green there proves that nothing was drawn
    // over it.
    AddCamera(e, {0, 0, 0}).background = Color::Green();
    c.hide(e, cube);
    engine::render::SceneRenderer renderer(*window);
    renderer.Draw(e);
    EXPECT_TRUE(Near(Pixel(*window, 32, 24), Color::Green()));
    EXPECT_EQ(renderer.LastStats().instances, 0);
    // Nothing visible must also mean no mesh draw call, not a call with zero instances.
    EXPECT_EQ(renderer.LastStats().meshDraws, 0);
  }
}

TEST(SceneRendererDraw, UnknownMeshWarnsOncePerName) {
  HOPFILL_OPEN_TEST_WINDOW(window, 32, 32);
  testing_world::TestWorld world;
  auto& e = world.Engine();
  // Three objects share the unknown name and are drawn in two frames. That gives six chances to
  // warn, of which one may be used.
  for (int i = 0; i < 3; ++i) AddShape(e, "teapot", {0, 0, 2}, Color::Red());
  AddShape(e, "cube", {0, 0, 2}, Color::Red());
  engine::render::SceneRenderer renderer(*window);
  renderer.Draw(e);
  renderer.Draw(e);
  int warnings = 0;
  for (const auto& line : engine::Log::Lines()) {
    // The name is searched with its quotes, so only warnings that quote exactly this mesh name are
    // counted.
    if (line.level == engine::LogLevel::Warning && line.text.find("'teapot'") != std::string::npos) {
      ++warnings;
    }
  }
  EXPECT_EQ(warnings, 1);
  // The cube is still drawn; the unknown meshes neither stop the frame nor count as instances.
  EXPECT_EQ(renderer.LastStats().instances, 1);
}

// Instancing: the draw calls depend on the kinds of mesh and shading in use, never on how many
// renderers there are.
TEST(SceneRendererDraw, DrawCallsDoNotGrowWithTheBoard) {
  HOPFILL_OPEN_TEST_WINDOW(window, 64, 64);
  struct Case {
    int side;
    bool withCubes;  // lit cubes and unlit spheres besides the lit tiles
    // Three with the extras: lit tiles, lit cubes and unlit spheres.
    int meshDraws;
  } cases[] = {{3, false, 1}, {32, false, 1}, {100, false, 1}, {3, true, 3}, {32, true, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.side << " x " << c.side);
    testing_world::TestWorld world;
    auto& e = world.Engine();
    int count = 0;
    for (int x = 0; x < c.side; ++x) {
      for (int y = 0; y < c.side; ++y, ++count) {
        AddShape(e, "tile", {x, 0, y}, Color::White());
        // Extras stand on the whole row y = 0 and wherever x + y is a multiple of 7. For side 3
        // that is x = 0, 1, 2 on the first row: two spheres and a cube, so both kinds occur even
        // on the smallest board, and count ends at 9 + 3 = 12.
        if (c.withCubes && (y == 0 || (x + y) % 7 == 0)) {
          AddShape(e, (x % 2) ? "cube" : "sphere", {x, 1, y}, Color::Blue(),
                   (x % 2) ? engine::Shading::Lit : engine::Shading::Unlit);
          ++count;
        }
      }
    }
    engine::render::SceneRenderer renderer(*window);
    renderer.Draw(e);
    EXPECT_EQ(renderer.LastStats().instances, count);
    EXPECT_EQ(renderer.LastStats().meshDraws, c.meshDraws);
    EXPECT_EQ(renderer.LastStats().drawCalls, c.meshDraws);  // no UI, no text
  }
}

// Every mesh kind draws something where it stands.
TEST(SceneRendererDraw, EveryMeshDraws) {
  HOPFILL_OPEN_TEST_WINDOW(window, 48, 48);
  // The names come from the renderer, so a newly added mesh is tested without a change here. It
  // has to cover the frame's centre when seen from the front.
  for (const std::string& mesh : engine::render::SceneRenderer::MeshNames()) {
    SCOPED_TRACE(mesh);
    testing_world::TestWorld world;
    auto& e = world.Engine();
    // Unlit, so that the exact colour can be expected whatever way the visible face points.
    AddShape(e, mesh, {0, 0, 3}, Color::Red(), engine::Shading::Unlit);
    AddCamera(e, {0, 0, 0});
    engine::render::SceneRenderer renderer(*window);
    renderer.Draw(e);
    EXPECT_TRUE(Near(Pixel(*window, 24, 24), Color::Red()));
  }
}

TEST(SceneRendererDraw, ScreenRectsAreLaidOutOverTheScene) {
  HOPFILL_OPEN_TEST_WINDOW(window, 100, 80);
  testing_world::TestWorld world;
  auto& e = world.Engine();
  AddShape(e, "cube", {0, 0, 2}, Color::Red());
  AddCamera(e, {0, 0, 0}).background = Color::Black();
  // A bar along the bottom, 10 pixels high, and inside it a square at its right end.
  auto& bar = e.CreateObject("bar");
  auto& barRect = bar.AddComponent<engine::RectTransform>();
  barRect.SetAnchorMin({0, 0});
  barRect.SetAnchorMax({1, 0});
  barRect.SetPivot({0.5f, 0});
  // The anchors span the full width, so a width delta of 0 means 100 pixels; the height is 10 from
  // the bottom edge, giving y from 0 to 10.
  barRect.SetSizeDelta({0, 10});
  bar.AddComponent<engine::render::ScreenRect>().color = Color::Blue();
  auto& knob = e.CreateObject("knob", &bar.Transform());
  auto& knobRect = knob.AddComponent<engine::RectTransform>();
  knobRect.SetAnchorMin({1, 0.5f});
  knobRect.SetAnchorMax({1, 0.5f});
  knobRect.SetPivot({1, 0.5f});
  // Anchor and pivot both lie on the bar's right edge at half its height, so the square covers x
  // from 90 to 100 and y from 0 to 10. That is why pixel 95 is yellow and pixel 85 still blue.
  knobRect.SetSizeDelta({10, 10});
  knob.AddComponent<engine::render::ScreenRect>().color = Color::Yellow();
  // A centred rectangle on a switched-off object is not drawn.
  auto& hidden = e.CreateObject("hidden");
  // At 20 x 20 around the centre it would cover (50, 40), the pixel that must show the red cube
  // below.
  hidden.AddComponent<engine::RectTransform>().SetSizeDelta({20, 20});
  hidden.AddComponent<engine::render::ScreenRect>().color = Color::Green();
  hidden.SetActive(false);

  engine::render::SceneRenderer renderer(*window);
  renderer.Draw(e);
  EXPECT_TRUE(Near(Pixel(*window, 20, 5), Color::Blue()));
  EXPECT_TRUE(Near(Pixel(*window, 95, 5), Color::Yellow()));
  EXPECT_TRUE(Near(Pixel(*window, 85, 5), Color::Blue()));
  EXPECT_TRUE(Near(Pixel(*window, 20, 12), Color::Black()));
  EXPECT_TRUE(RedIsh(Pixel(*window, 50, 40)));  // the 3D pass is still under the UI
  EXPECT_EQ(renderer.LastStats().uiRects, 2);
  EXPECT_EQ(renderer.LastStats().drawCalls, 2);  // the cube, and all rectangles at once
}

TEST(SceneRendererDraw, OverlayTextDrawsTopLeft) {
  HOPFILL_OPEN_TEST_WINDOW(window, 160, 120);
  testing_world::TestWorld world;
  auto& e = world.Engine();
  AddCamera(e, {0, 0, 0}).background = Color::Black();
  engine::render::SceneRenderer renderer(*window);
  // Counts pixels with a strong red channel in a half-open region, x1 and y1 excluded. The frame
  // is read once per call, not once per pixel.
  auto brightPixels = [&](int x0, int y0, int x1, int y1) {
    const engine::Texture frame = window->ReadFrame();
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) n += frame.GetPixel(x, y).r > 0.6f ? 1 : 0;
    }
    return n;
  };
  renderer.Draw(e);
  // The empty scene has no bright pixels, so those found later come from the text.
  EXPECT_EQ(brightPixels(0, 0, 160, 120), 0);
  renderer.SetOverlayText({"Level 12", "59 fps"});
  renderer.Draw(e);
  EXPECT_EQ(renderer.LastStats().textLines, 2);
  EXPECT_GT(brightPixels(0, 60, 80, 120), 20);  // top-left quarter
  EXPECT_EQ(brightPixels(80, 0, 160, 60), 0);   // nothing bottom-right
  // Changing the text draws the new text (not a stale texture).
  const engine::Texture before = window->ReadFrame();
  renderer.SetOverlayText({"Level 13", "59 fps"});
  renderer.Draw(e);
  EXPECT_NE(window->ReadFrame().Pixels(), before.Pixels());
  // An empty list must remove the old lines, not leave the last text standing.
  renderer.SetOverlayText({});
  renderer.Draw(e);
  EXPECT_EQ(brightPixels(0, 0, 160, 120), 0);
  EXPECT_EQ(renderer.LastStats().textLines, 0);
}

TEST(WindowScreenshot, WritesTheLastFrameAsPng) {
  HOPFILL_OPEN_TEST_WINDOW(window, 40, 30);
  const std::string dir = testing_world::MakeTempDir("hopfill-render");
  // Nothing drawn yet: there is no frame to save.
  EXPECT_THROW(window->SaveScreenshot(dir + "/none.png"), engine::render::WindowError);
  // The failed save must not leave an empty or partial file behind.
  EXPECT_FALSE(std::filesystem::exists(dir + "/none.png"));

  testing_world::TestWorld world;
  auto& e = world.Engine();
  AddShape(e, "cube", {0, 0, 2}, Color::Red(), engine::Shading::Unlit);
  AddCamera(e, {0, 0, 0}).background = Color::Blue();
  engine::render::SceneRenderer renderer(*window);
  // A renderer that has drawn nothing yet has made no frame either.
  EXPECT_THROW(window->SaveScreenshot(dir + "/none.png"), engine::render::WindowError);
  // A width of 0 is how ReadFrame reports that there is no frame.
  EXPECT_EQ(window->ReadFrame().Width(), 0);
  renderer.Draw(e);
  const engine::Texture drawn = window->ReadFrame();
  window->Present();  // the frame stays readable after it was shown
  EXPECT_EQ(window->ReadFrame().Pixels(), drawn.Pixels());

  window->SaveScreenshot(dir + "/shot.png");
  const engine::Texture png = engine::LoadPng(dir + "/shot.png");
  ASSERT_EQ(png.Width(), 40);
  ASSERT_EQ(png.Height(), 30);
  // The centre shows the cube and two opposite corners show the background, so the saved picture
  // has to match the frame in content as well as in size.
  EXPECT_TRUE(Near(png.GetPixel(20, 15), Color::Red()));
  EXPECT_TRUE(Near(png.GetPixel(0, 0), Color::Blue()));
  EXPECT_TRUE(Near(png.GetPixel(39, 29), Color::Blue()));

  // A resized window draws and saves frames of its new size.
  window->SetSize(60, 20);
  // The input learns the new size while events are pumped, so this stands before the checks of its
  // screen size.
  window->PumpEvents(e.Input());
  EXPECT_EQ(e.Input().ScreenWidth(), 60);
  EXPECT_EQ(e.Input().ScreenHeight(), 20);
  renderer.Draw(e);
  window->SaveScreenshot(dir + "/wide.png");
  const engine::Texture wide = engine::LoadPng(dir + "/wide.png");
  EXPECT_EQ(wide.Width(), 60);
  EXPECT_EQ(wide.Height(), 20);
  // Half of 60 x 20: the cube is centred in the new frame, not where the old 40 x 30 centre was.
  EXPECT_TRUE(Near(wide.GetPixel(30, 10), Color::Red()));
  EXPECT_TRUE(Near(wide.GetPixel(2, 10), Color::Blue()));

  // A try block rather than EXPECT_THROW, because the message is tested too: it must contain the
  // path that could not be written.
  try {
    window->SaveScreenshot(dir + "/missing/shot.png");
    ADD_FAILURE() << "a folder that does not exist was accepted";
  } catch (const engine::render::WindowError& err) {
    EXPECT_NE(std::string(err.what()).find(dir + "/missing/shot.png"), std::string::npos);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// A renderer left alive after its window closed must neither touch the dead context nor crash,
// and a reopened window has a new context that the old renderer does not claim.
TEST(SceneRendererLifetime, MayOutliveItsWindowsContext) {
  HOPFILL_OPEN_TEST_WINDOW(window, 32, 32);
  const int first = window->ContextGeneration();
  {
    // Lives in its own block so that its destructor runs after the window was closed and opened
    // again, when a different context is current.
    engine::render::SceneRenderer renderer(*window);
    renderer.SetOverlayText({"x"});
    testing_world::TestWorld world;
    // Draws once with overlay text, so the renderer has been used with the first context before
    // that goes away.
    renderer.Draw(world.Engine());
    window->Close();
    EXPECT_FALSE(window->IsOpen());
    EXPECT_EQ(window->ReadFrame().Width(), 0);
    window->Open();
    // The generation number must change on reopening, as it is what tells the new context from the
    // old one.
    EXPECT_NE(window->ContextGeneration(), first);
  }
  engine::render::SceneRenderer fresh(*window);
  testing_world::TestWorld world;
  AddShape(world.Engine(), "cube", {0, 0, 2}, Color::Red(), engine::Shading::Unlit);
  AddCamera(world.Engine(), {0, 0, 0});
  // A correct picture here shows that the old renderer's end did not disturb the new context.
  fresh.Draw(world.Engine());
  EXPECT_TRUE(Near(Pixel(*window, 16, 16), Color::Red()));
}

}  // namespace
