// A scene change in the window: no frame is drawn of a scene whose first-frame steps have not
// run, so the player never sees a level without its board between two levels.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/render/frame_loop.hpp"
#include "engine/render/scene_renderer.hpp"
#include "tests/engine/render/render_fixture.hpp"
#include "tests/game/window/shipped_game.hpp"

namespace {

// Pixels of a frame that are not the level's background colour: the board and the interface.
int Drawn(const engine::Texture& frame) {
  const engine::Color background{0.19f, 0.3f, 0.47f, 1.0f};
  int drawn = 0;
  for (int y = 0; y < frame.Height(); ++y) {
    for (int x = 0; x < frame.Width(); ++x) {
      const engine::Color p = frame.GetPixel(x, y);
      drawn += std::fabs(p.r - background.r) + std::fabs(p.g - background.g) +
                   std::fabs(p.b - background.b) >
               0.06f;
    }
  }
  return drawn;
}

TEST(SceneChange, NoFrameIsDrawnOfASceneBeforeItHasStarted) {
  HOPFILL_OPEN_TEST_WINDOW(window, 180, 320);
  engine::render::SceneRenderer renderer(*window);
  window_test::ShippedGame game;
  engine::Engine& e = game.Engine();
  e.LoadSceneNow(window_test::ShippedGame::kFirstGameScene);
  e.Input().SetScreenSize(window->Width(), window->Height());
  game.World().Step(2);
  ASSERT_TRUE(engine::render::PresentFrame(e, renderer, *window));
  const int levelOne = Drawn(window->ReadFrame());
  ASSERT_GT(levelOne, window->Width() * window->Height() / 4) << "level 1's board and interface";

  // Retry, as the level-end panel asks: inside a frame, taking effect at its end.
  const int load = e.AddFrameCallback(
      engine::FramePhase::Input, [&e] { e.LoadScene(window_test::ShippedGame::kFirstGameScene); });
  game.World().Step();
  e.RemoveFrameCallback(load);
  EXPECT_FALSE(e.ActiveSceneStarted());
  EXPECT_FALSE(engine::render::PresentFrame(e, renderer, *window)) << "the old frame stays up";
  // What that frame would have been: the new scene before its board was built.
  renderer.Draw(e);
  EXPECT_LT(Drawn(window->ReadFrame()), levelOne / 4);

  game.World().Step();
  ASSERT_TRUE(engine::render::PresentFrame(e, renderer, *window));
  EXPECT_GT(Drawn(window->ReadFrame()), levelOne * 9 / 10) << "the next frame has the board";
}

}  // namespace
