// Every game scene of the shipped scene list, as its first frames are drawn with the interface
// on, in a phone's portrait window, a desktop's landscape one and a narrow 360-pixel one: the
// goal's marker shows, whatever walls stand in front of the goal; the first level alone shows the
// hint of what to reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/scene_object.hpp"
#include "game/flow/goal_hint.hpp"
#include "game/flow/level_goal.hpp"
#include "tests/engine/render/render_fixture.hpp"
#include "tests/game/window/shipped_game.hpp"

namespace {

struct WindowShape {
  const char* name;
  int width, height;
};
constexpr WindowShape kGoalShapes[] = {
    {"portrait", 540, 960}, {"landscape", 1280, 720}, {"narrow", 360, 640}};

// Pixels of the colour's hue: the interface may lay a translucent screen over the board (before
// the first press), which darkens colours but keeps their hue. Dark pixels have no hue to tell.
int PixelsOf(const engine::Texture& frame, const engine::Color& colour) {
  const auto hue = [](const engine::Color& c) {
    const float m = std::max({c.r, c.g, c.b, 1e-6f});
    return engine::Vec3(c.r / m, c.g / m, c.b / m);
  };
  const engine::Vec3 want = hue(colour);
  int n = 0;
  for (int y = 0; y < frame.Height(); ++y) {
    for (int x = 0; x < frame.Width(); ++x) {
      const engine::Color c = frame.GetPixel(x, y);
      n += std::max({c.r, c.g, c.b}) > 0.15f && glm::length(hue(c) - want) < 0.08f;
    }
  }
  return n;
}

TEST(GoalInSight, EveryShippedLevelShowsItsGoalInItsFirstFrames) {
  HOPFILL_OPEN_TEST_WINDOW(window, kGoalShapes[0].width, kGoalShapes[0].height);
  engine::render::SceneRenderer renderer(*window);
  int sceneCount = 0;
  {
    window_test::ShippedGame probe;
    sceneCount = probe.Engine().SceneCount();
  }
  int levelsWithAGoal = 0;
  for (int index = window_test::ShippedGame::kFirstGameScene; index < sceneCount; ++index) {
    window_test::ShippedGame game;
    engine::Engine& e = game.Engine();
    e.LoadSceneNow(index);
    const std::string scene = e.SceneList()[static_cast<std::size_t>(index)].name;
    // The hint of what to reach is for the first level alone.
    game.World().Step();
    bool hinted = false;
    for (const hopfill::GoalHint* hint : e.FindObjectsOfType<hopfill::GoalHint>()) {
      hinted = hinted || hint->Shown();
    }
    EXPECT_EQ(hinted, index == window_test::ShippedGame::kFirstGameScene) << scene;
    const hopfill::LevelGoal* goal = e.FindObjectOfType<hopfill::LevelGoal>();
    if (!goal) continue;
    ++levelsWithAGoal;
    for (const WindowShape& shape : kGoalShapes) {
      SCOPED_TRACE(scene + " in a " + shape.name + " window");
      window->SetSize(shape.width, shape.height);
      e.Input().SetScreenSize(window->Width(), window->Height());
      game.World().Step(2);  // with the step above, frame 3
      renderer.Draw(e);
      // A tenth of a tile's width, squared, at this window's scale: a marker the eye finds.
      const int seen = PixelsOf(window->ReadFrame(), goal->markerColor);
      EXPECT_GE(seen, shape.width / 20) << "goal-coloured pixels at (" << goal->goalX << ", "
                                         << goal->goalY << ")";
    }
  }
  EXPECT_GT(levelsWithAGoal, 0) << "no shipped level has a goal";
}

}  // namespace
