// The shipped game scene in a window: its level label ("#1") is drawn inside the rectangle the
// interface lays out for it, on a phone held upright and on its side.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/data/data_loader.hpp"
#include "engine/io/paths.hpp"
#include "engine/io/settings.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/game_types.hpp"
#include "game/save/saveable.hpp"
#include "tests/engine/render/render_fixture.hpp"

namespace {

// Object names from the scene's root down; renaming one of them in the scene data makes the lookup
// fail.
const std::string kLabel = "GameCanvas/InGameCanvas/Restricted/Level/LevelBadge/LevelNumber";

// Loads the game's own data while settings and saves, which are process-wide, point at a temporary
// folder; the destructor puts them back for later tests.
class ShippedGame {
 public:
  ShippedGame() : dir_(testing_world::MakeTempDir("hopfill-label")) {
    engine::Paths::SetConfigDir(dir_ + "/config");
    engine::Paths::SetPersistentDataDir(dir_ + "/save");
    // Comes after the paths are redirected, so that the reload and the clearing work on the
    // temporary folder.
    engine::Settings::Reload();
    engine::Settings::DeleteAll();
    hopfill::Saveable::SetPassword("Pass phrase of the label test, 44 characters");
    hopfill::RegisterGameTypes(registry_);
    loader_.emplace(world_.Engine(), registry_, testing_world::SourceDir() + "/data");
    loader_->LoadAllAssets();
    loader_->InstallSceneList();
  }
  ~ShippedGame() {
    loader_.reset();
    // Clears the settings while the overrides still stand. Resetting the paths first would aim
    // this at the usual settings; the reload must follow that reset.
    engine::Settings::DeleteAll();
    hopfill::Saveable::ResetPassword();
    engine::Paths::ResetOverrides();
    engine::Settings::Reload();
    std::filesystem::remove_all(dir_);
  }
  // A copy would undo the shared state and delete the folder a second time.
  ShippedGame(const ShippedGame&) = delete;
  ShippedGame& operator=(const ShippedGame&) = delete;

  testing_world::TestWorld& World() { return world_; }

 private:
  std::string dir_;
  testing_world::TestWorld world_;
  engine::TypeRegistry registry_;
  // Optional because it is built only after the types are registered; declared last, since it is
  // built from the world and the registry.
  std::optional<engine::DataLoader> loader_;
};

TEST(LevelLabel, TheShippedLevelLabelIsDrawnInsideItsRectangleUprightAndOnItsSide) {
  struct Screen {
    int width, height;
  };
  for (const Screen screen : {Screen{270, 480}, Screen{480, 270}}) {
    SCOPED_TRACE(std::to_string(screen.width) + " x " + std::to_string(screen.height));
    HOPFILL_OPEN_TEST_WINDOW(window, screen.width, screen.height);
    ShippedGame game;
    engine::Engine& e = game.World().Engine();
    // Uses the window's own size, as the layout and the pixel scan below do.
    e.Input().SetScreenSize(window->Width(), window->Height());
    e.LoadSceneNow(2);
    game.World().Step(2);  // the interface has started and shows the level
    engine::SceneObject* label = e.ActiveScene().FindByPath(kLabel);
    ASSERT_NE(label, nullptr);
    auto* text = label->GetComponent<engine::Text>();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->GetText(), "#1");
    ASSERT_TRUE(label->ActiveInHierarchy());

    // What the label alone adds to the frame: the same frame drawn again without its text.
    engine::render::SceneRenderer renderer(*window);
    renderer.Draw(e);
    const engine::Texture with = window->ReadFrame();
    // No step runs between the two draws, so animation cannot add differences of its own.
    text->SetText("");
    renderer.Draw(e);
    const engine::Texture without = window->ReadFrame();

    const engine::UiRect r =
        engine::LayoutOf(*label->GetComponent<engine::RectTransform>(), window->Width(),
                         window->Height())
            .Screen();
    ASSERT_GT(r.max.x - r.min.x, 4.0f);
    ASSERT_GT(r.max.y - r.min.y, 4.0f);
    EXPECT_GE(r.min.x, 0.0f);
    EXPECT_LE(r.max.x, static_cast<float>(window->Width()));
    EXPECT_GE(r.min.y, 0.0f);
    EXPECT_LE(r.max.y, static_cast<float>(window->Height()));
    int inside = 0, outside = 0;
    for (int y = 0; y < with.Height(); ++y) {
      for (int x = 0; x < with.Width(); ++x) {
        const engine::Color a = with.GetPixel(x, y), b = without.GetPixel(x, y);
        // Ignores rounding noise: 1/255 in each of three channels sums to about 0.012, below the
        // limit.
        if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 0.02f) continue;
        // Compared directly, so the frame's rows and the rectangle must count y from the same
        // edge.
        const bool in = x >= r.min.x && x < r.max.x && y >= r.min.y && y < r.max.y;
        ++(in ? inside : outside);
      }
    }
    // Without this, a label that draws nothing would pass the check below.
    EXPECT_GT(inside, 20) << "the label's text is drawn";
    EXPECT_EQ(outside, 0) << "nothing of it outside its rectangle";
  }
}

}  // namespace
