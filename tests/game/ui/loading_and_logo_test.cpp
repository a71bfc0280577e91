/*
 * Runs scene loads a frame at a time to compare the loading bar with the load's progress and a
 * level built in the background with one loaded directly, and checks the child rectangles a pixel
 * image makes. The load tests gather a sample per frame and judge the series afterwards, with a
 * cap on the frames so that a stuck load fails instead of hanging.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/data/state_dump.hpp"
#include "engine/io/texture.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/ui/loading_bar.hpp"
#include "game/ui/pixel_image.hpp"
#include "tests/game/ui/ui_fixture.hpp"

namespace {

using hopfill::SceneTypes;
using ui_test::UiFixture;

TEST_F(UiFixture, TheLoadingBarFollowsTheBackgroundLoadFrameByFrame) {
  SetScenes({SceneTypes::Logo, SceneTypes::Loading, SceneTypes::Game});
  E().LoadSceneNow(1);
  // What each frame draws: the bar as it stands in the draw phase.
  std::vector<float> shown;
  E().AddFrameCallback(engine::FramePhase::Draw, [&] {
    // Once the level's scene is active the bar's path leads nowhere, and Get would fail the test
    // and throw.
    if (E().ActiveSceneIndex() != 1) return;
    auto& bar = Get<hopfill::LoadingBar>("GameCanvas/LoadingCanvas/Bar");
    EXPECT_EQ(Get<engine::RectTransform>("GameCanvas/LoadingCanvas/Bar/Fill").AnchorMax().x,
              bar.Shown());
    EXPECT_LE(bar.Shown(), hopfill::SceneSystem::instance->LoadingProgress());
    shown.push_back(bar.Shown());
  });
  for (int frame = 0; frame < 120 && E().ActiveSceneIndex() == 1; ++frame) W().Step();
  ASSERT_EQ(E().ActiveSceneIndex(), 2) << "the loading scene leads to the level's scene";
  // Has to stop the test on failure, since front() and back() below need a non-empty vector.
  ASSERT_GE(shown.size(), 30u) << "the loading scene waits half a second first";
  EXPECT_EQ(shown.front(), 0.0f);
  for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i], shown[i - 1]) << i;
  EXPECT_GT(shown.back(), 0.0f) << "the bar rose before the scene was replaced";
  EXPECT_LT(shown.back(), 1.0f);
}

TEST_F(UiFixture, AShippedLevelBuiltInTheBackgroundHoldsWhatADirectLoadHolds) {
  E().SetSceneList(Loader().LoadSceneList("scenes.json"));
  const auto objects = [this] {
    return engine::StateDump(E(), Loader().Registry(), &Loader().WriteResolver(), {})["objects"];
  };
  E().LoadSceneNow(2);
  const engine::Json direct = objects();
  // Two empty dumps would also be equal, so the direct one must first prove to hold a level.
  ASSERT_GT(direct.size(), 50u);

  E().LoadSceneNow(0);
  const auto load = E().LoadSceneAsync(2);
  std::vector<float> progress;
  while (!load->IsDone() && progress.size() < 200) {
    W().Step();
    progress.push_back(load->Progress());
  }
  ASSERT_TRUE(load->IsDone());
  EXPECT_EQ(E().ActiveSceneIndex(), 2);
  // The level's hundred or so objects take a good many frames, so a loading bar fills.
  EXPECT_GE(progress.size(), 15u);
  for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i], progress[i - 1]) << i;
  EXPECT_EQ(objects(), direct);
}

TEST_F(UiFixture, APixelImageDrawsOneRectanglePerRunOfEqualVisiblePixels) {
  const engine::Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, clear{0, 0, 0, 0};
  // Rows from the bottom: red red green / clear blue blue.
  auto image = std::make_shared<engine::Texture>(
      3, 2, std::vector<engine::Color>{red, red, green, clear, blue, blue});
  engine::SceneObject& o = E().CreateObject("Logo");
  {
    engine::Engine::ConstructionScope scope(E());
    o.AddComponent<engine::RectTransform>();
    // Set inside the scope, as the rectangles are expected right after it with no frame stepped in
    // between.
    o.AddComponent<hopfill::PixelImage>().image = image;
  }
  struct Run {
    engine::Vec2 min, max;
    engine::Color color;
  };
  // A column is a third of the width and a row half the height: red fills columns 0 and 1 of the
  // bottom row, so x runs from 0 to 2/3 and y from 0 to 0.5. The clear pixel gives no child, so
  // blue starts at 1/3.
  const Run want[] = {{{0, 0}, {2.0f / 3, 0.5f}, red},
                      {{2.0f / 3, 0}, {1, 0.5f}, green},
                      {{1.0f / 3, 0.5f}, {1, 1}, blue}};
  ASSERT_EQ(o.Transform().ChildCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const engine::SceneObject& run = o.Transform().GetChild(i)->Object();
    const auto* rect = run.GetComponent<engine::RectTransform>();
    const auto* img = run.GetComponent<engine::Image>();
    ASSERT_TRUE(rect && img) << i;
    EXPECT_EQ(rect->AnchorMin(), want[i].min) << i;
    EXPECT_EQ(rect->AnchorMax(), want[i].max) << i;
    // Zero here means the anchors alone set the size, so each rectangle scales with the picture.
    EXPECT_EQ(rect->SizeDelta(), engine::Vec2(0.0f)) << i;
    EXPECT_EQ(img->Color(), want[i].color) << i;
    EXPECT_FALSE(img->RaycastTarget()) << "a picture takes no presses";
  }
}

}  // namespace
