// The shipped sliding player at the frame rates the game runs at: at the end of a slide the ball
// stands on its tile and is drawn there (the drawn position eases only in frames that take a
// step, so this holds only because the authored moveSpeed covers the shortest frame).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/renderer.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "game/movers/player_controller.hpp"
#include "tests/engine/render/render_fixture.hpp"
#include "tests/game/window/shipped_game.hpp"

namespace {

// The centre of the pixels that differ between two frames of the same size, and how many.
struct Blob {
  double x = 0, y = 0;
  int pixels = 0;
};
Blob Difference(const engine::Texture& a, const engine::Texture& b) {
  Blob blob;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      const engine::Color p = a.GetPixel(x, y), q = b.GetPixel(x, y);
      if (std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b) < 0.03f) continue;
      blob.x += x;
      blob.y += y;
      ++blob.pixels;
    }
  }
  if (blob.pixels > 0) {
    blob.x /= blob.pixels;
    blob.y /= blob.pixels;
  }
  return blob;
}

TEST(PlayerSlide, AfterASlideTheBallIsDrawnOnItsTileAtEveryFrameRate) {
  HOPFILL_OPEN_TEST_WINDOW(window, 540, 960);
  engine::render::SceneRenderer renderer(*window);
  // Frame rates the game runs at: a slow phone, the 60 fps cap, fast displays, and the frame
  // loop's shortest frame.
  for (const double fps : {30.0, 60.0, 144.0, 240.0, 1000.0}) {
    SCOPED_TRACE(std::to_string(fps) + " fps");
    window_test::ShippedGame game(1.0 / fps);
    engine::Engine& e = game.Engine();
    e.LoadSceneNow(window_test::ShippedGame::kFirstGameScene);
    e.Input().SetScreenSize(window->Width(), window->Height());
    game.World().Step(2);
    hopfill::PlayerController* player = e.FindObjectOfType<hopfill::PlayerController>();
    ASSERT_NE(player, nullptr);
    const int startX = player->xPosition, startY = player->yPosition;
    game.World().TapKey(engine::Key::W);
    for (int f = 0; f < 200 && (f == 0 || player->isMoving); ++f) game.World().Step();
    ASSERT_FALSE(player->isMoving);
    ASSERT_GE(player->yPosition - startY, 2) << "the level no longer has room to slide up from "
                                             << startX << ", " << startY;

    const engine::Vec3 tile(static_cast<float>(player->xPosition), 1.0f,
                            static_cast<float>(player->yPosition));
    const engine::Vec3 at = player->Transform().Position();
    EXPECT_FLOAT_EQ(at.x, tile.x);
    EXPECT_FLOAT_EQ(at.y, tile.y);
    EXPECT_FLOAT_EQ(at.z, tile.z);

    // Where the ball is drawn: the pixels that change when it is hidden, against where its
    // body on that tile projects to.
    renderer.Draw(e);
    const engine::Texture with = window->ReadFrame();
    ASSERT_FALSE(player->Transform().Children().empty());
    engine::Transform& body = *player->Transform().Children().front();
    const engine::Vec3 bodyOnTile = tile + body.LocalPosition();
    body.Object().SetActive(false);
    renderer.Draw(e);
    const Blob ball = Difference(with, window->ReadFrame());
    body.Object().SetActive(true);
    ASSERT_GT(ball.pixels, 50) << "the ball is not drawn";
    const engine::render::View view = engine::render::MakeView(
        engine::Camera::Main(), window->Width(), window->Height(), engine::Vec3(1), engine::Vec3(-1));
    const engine::Vec4 clip = view.projection * view.view * engine::Vec4(bodyOnTile, 1.0f);
    const double px = (clip.x / clip.w * 0.5 + 0.5) * window->Width();
    const double py = (clip.y / clip.w * 0.5 + 0.5) * window->Height();
    // The ball's silhouette centre sits a pixel or two off its centre's projection (perspective,
    // shading); a step short would be a tile's width away, tens of pixels.
    EXPECT_NEAR(ball.x, px, 3.0);
    EXPECT_NEAR(ball.y, py, 3.0);
  }
}

}  // namespace
