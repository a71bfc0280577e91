// Every game scene of the shipped scene list, drawn in a phone's portrait window, a desktop's
// landscape one and a narrow 360-pixel one, the same window resized between them: the whole board
// and everything on it lies inside the frame, and the frame's edges show only the background.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/core/renderer.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/ui/canvas.hpp"
#include "game/board/board_camera.hpp"
#include "tests/engine/render/render_fixture.hpp"
#include "tests/game/window/shipped_game.hpp"

namespace {

struct Shape {
  const char* name;
  int width, height;
};
constexpr Shape kShapes[] = {{"portrait", 540, 960}, {"landscape", 1280, 720}, {"narrow", 360, 640}};

engine::Vec3 HalfExtents(const std::string& mesh) {
  if (mesh == "tile") return {0.5f, 0.05f, 0.5f};
  if (mesh == "capsule" || mesh == "cylinder") return {0.5f, 1.0f, 0.5f};
  if (mesh == "quad") return {0.5f, 0.5f, 0.0f};
  return {0.5f, 0.5f, 0.5f};  // cube, sphere
}

// The renderers whose box reaches outside the frame, by path, for the failure message.
// `low` and `high` bound the frame's vertical range (-1 .. 1 is the whole frame).
std::string OutsideTheFrame(engine::Engine& e, const engine::render::View& view, float low,
                            float high, int& drawn) {
  std::string outside;
  drawn = 0;
  const engine::Mat4 viewProjection = view.projection * view.view;
  for (const engine::Renderer* r : e.FindObjectsOfType<engine::Renderer>()) {
    if (!r->Enabled()) continue;
    ++drawn;
    const engine::Mat4 world = r->Transform().LocalToWorldMatrix();
    const engine::Vec3 h = HalfExtents(r->Mesh());
    for (int i = 0; i < 8; ++i) {
      const engine::Vec4 corner(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z, 1.0f);
      const engine::Vec4 clip = viewProjection * world * corner;
      const bool inside = clip.w > 0 && std::fabs(clip.x) <= clip.w && clip.y >= low * clip.w &&
                          clip.y <= high * clip.w;
      if (!inside) {
        outside += " " + r->Transform().Path();
        break;
      }
    }
  }
  return outside;
}

// Pixels on the frame's outermost ring that are not the background.
int EdgePixelsNotBackground(const engine::Texture& frame, const engine::Color& background) {
  int n = 0;
  auto differs = [&](int x, int y) {
    const engine::Color c = frame.GetPixel(x, y);
    return std::fabs(c.r - background.r) > 0.02f || std::fabs(c.g - background.g) > 0.02f ||
           std::fabs(c.b - background.b) > 0.02f;
  };
  for (int x = 0; x < frame.Width(); ++x) n += differs(x, 0) + differs(x, frame.Height() - 1);
  for (int y = 1; y + 1 < frame.Height(); ++y) n += differs(0, y) + differs(frame.Width() - 1, y);
  return n;
}

TEST(BoardFraming, EveryGameSceneShowsItsWholeBoardInPortraitLandscapeAndNarrowWindows) {
  HOPFILL_OPEN_TEST_WINDOW(window, kShapes[0].width, kShapes[0].height);
  engine::render::SceneRenderer renderer(*window);
  int sceneCount = 0;
  {
    window_test::ShippedGame probe;
    sceneCount = probe.Engine().SceneCount();
  }
  ASSERT_GT(sceneCount, window_test::ShippedGame::kFirstGameScene) << "no game scene is shipped";
  for (int index = window_test::ShippedGame::kFirstGameScene; index < sceneCount; ++index) {
    window_test::ShippedGame game;
    engine::Engine& e = game.Engine();
    e.LoadSceneNow(index);
    const std::string scene = e.SceneList()[static_cast<std::size_t>(index)].name;
    // Each window shape, then full screen (F11) from the last of them.
    for (std::size_t s = 0; s <= std::size(kShapes); ++s) {
      const bool fullscreen = s == std::size(kShapes);
      const Shape& shape = fullscreen ? kShapes[s - 1] : kShapes[s];
      SCOPED_TRACE(scene + " in a " + (fullscreen ? std::string("full-screen") : shape.name) +
                   " window");
      if (fullscreen) {
        window->ToggleFullscreen();
        ASSERT_TRUE(window->IsFullscreen());
      } else {
        window->SetSize(shape.width, shape.height);
        ASSERT_EQ(window->Width(), shape.width);
        ASSERT_EQ(window->Height(), shape.height);
      }
      e.Input().SetScreenSize(window->Width(), window->Height());
      game.World().Step(2);  // the board is built in the first frame, framed in each
      // The interface's bars lie over the frame's edges by design; the board is what is framed.
      for (engine::Canvas* canvas : e.FindObjectsOfType<engine::Canvas>()) {
        canvas->Object().SetActive(false);
      }
      renderer.Draw(e);

      const engine::Camera* camera = engine::Camera::Main();
      ASSERT_NE(camera, nullptr);
      const engine::render::View view = engine::render::MakeView(
          camera, window->Width(), window->Height(), engine::Vec3(1), engine::Vec3(-1));
      // The board keeps out of the bands the interface covers at the top and the bottom.
      const auto* fit = camera->Object().GetComponent<hopfill::BoardCamera>();
      ASSERT_NE(fit, nullptr) << "the game scene's camera does not frame its board";
      int drawn = 0;
      const std::string outside = OutsideTheFrame(e, view, -1.0f + 2.0f * fit->insetBottom,
                                                  1.0f - 2.0f * fit->insetTop, drawn);
      EXPECT_GT(drawn, 1) << "nothing of the board is drawn";
      EXPECT_EQ(outside, "") << "reaching outside the frame or under the interface:";
      EXPECT_EQ(EdgePixelsNotBackground(window->ReadFrame(), camera->background), 0)
          << "the board touches the frame's edge";
    }
    window->SetFullscreen(false);
  }
}

}  // namespace
