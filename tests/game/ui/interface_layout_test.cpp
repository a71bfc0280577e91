// The shipped interface over a level, on a phone held upright, turned on its side and a narrow
// one: everything it shows while the level is played lies in the bands above and below the board
// (the levels' cameras keep the board out of them), so nothing covers the board's cells.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "tests/game/ui/ui_fixture.hpp"

namespace {

using hopfill::SceneTypes;
using ui_test::UiFixture;

// The shipped levels' BoardCamera insets (data/scenes/gameNN.json): the shares of the screen's
// height above and below the board.
constexpr float kTopBand = 0.18f;
constexpr float kBottomBand = 0.14f;

// The visible graphics of the in-game canvas that reach out of both bands, for the message.
std::string OverTheBoard(engine::Engine& e, int width, int height) {
  std::string over;
  for (engine::Graphic* g : e.FindObjectsOfType<engine::Graphic>()) {
    if (!g->Enabled() || g->Color().a <= 0.0f) continue;
    if (g->Transform().Path().rfind(ui_test::kInGame + "/", 0) != 0) continue;
    const auto* rect = g->Object().GetComponent<engine::RectTransform>();
    if (!rect) continue;
    const engine::UiRect r = engine::LayoutOf(*rect, width, height).Screen();
    const bool below = r.max.y <= kBottomBand * static_cast<float>(height) + 0.5f;
    const bool above = r.min.y >= (1.0f - kTopBand) * static_cast<float>(height) - 0.5f;
    if (!below && !above) over += " " + g->Transform().Path();
  }
  return over;
}

TEST_F(UiFixture, NothingTheInterfaceShowsDuringALevelCoversTheBoard) {
  SetScenes({SceneTypes::Game});
  E().LoadSceneNow(0);
  W().Step();
  struct Shape {
    int width, height;
  };
  for (const bool started : {false, true}) {
    if (started) {
      Press();
      W().Step(2);
      ASSERT_FALSE(At(ui_test::kInGame + "/Restricted/PreGame").ActiveSelf());
    }
    for (const Shape s : {Shape{540, 960}, Shape{960, 540}, Shape{360, 640}}) {
      SCOPED_TRACE(std::string(started ? "playing" : "before the start") + " on " +
                   std::to_string(s.width) + " x " + std::to_string(s.height));
      EXPECT_EQ(OverTheBoard(E(), s.width, s.height), "");
    }
  }
}

}  // namespace
