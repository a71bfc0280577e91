/*
 * Plays one key press on a small generated board so that a route is recorded, lets it be written
 * back into the scene file, then loads that file in a second world. The two worlds share the type
 * registry and a temporary directory, so the second gets the route from disk. The write-back hook
 * has to be installed before the recording scene is loaded, and taken out once the first world is
 * gone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/data/data_loader.hpp"
#include "engine/io/png.hpp"
#include "game/game_types.hpp"
#include "game/movers/recorded_player.hpp"
#include "game/movers/route_write_back.hpp"
#include "tests/game/board/board_fixture.hpp"

namespace {

namespace fs = std::filesystem;

// The shipped character template detaches its turning part at start; a route recorded with it
// must leave a scene file that loads again.
TEST(RouteWriteBack, ARouteRecordedWithTheShippedCharacterLeavesASceneThatLoadsAgain) {
  const std::string dir = testing_world::MakeTempDir("hopfill-route-template");
  fs::create_directories(dir + "/scenes");
  fs::copy(testing_world::SourceDir() + "/data/prefabs", dir + "/prefabs");
  engine::SavePng(*board_test::MapImage({"....", "R..."}), dir + "/map.png");
  std::ofstream(dir + "/scenes/rec.json") << R"({
  "objects": [
    {"name": "Board", "components": [
      {"type": "TileManager"},
      {"type": "MapGeneration", "fields": {"mapTexture": "map.png", "width": 4, "height": 2,
        "colors": [[1, 1, 1], [0, 0, 0], [1, 0, 0], [0, 0, 1], [0, 1, 0], [1, 1, 0]],
        "tileObjectTemplate": "prefabs/tile.json"}}]},
    {"template": "prefabs/recorded_character.json", "name": "Blue", "components": [
      {"type": "RecordedPlayer", "fields": {"isRecording": true, "recordedStages": [{"recordedSteps": [[1, 0]]}]}}]}
  ]
})";
  engine::TypeRegistry registry;
  hopfill::RegisterGameTypes(registry);
  {
    testing_world::TestWorld w;
    engine::DataLoader loader(w.Engine(), registry, dir);
    hopfill::InstallRouteWriteBack(loader);
    w.Engine().LoadSceneNow(loader.LoadSceneFile("scenes/rec.json"));
    w.Step();
    w.TapKey(engine::Key::D);
    w.Step();
    w.Engine().NotifyQuit();
    EXPECT_EQ(w.CountLog("Blue: recorded route saved (1 stages)"), 1);
  }
  // The saver is static and so outlives the block above, while the loader it was installed with
  // does not; clearing it keeps the second world from calling into it.
  hopfill::RecordedPlayer::SetRouteSaver(nullptr);
  {
    testing_world::TestWorld w;
    engine::DataLoader loader(w.Engine(), registry, dir);
    engine::SceneEntry entry;
    // Declared ahead of the macro, the entry stays in scope afterwards, and a file that fails to
    // load ends the test here.
    ASSERT_NO_THROW(entry = loader.LoadSceneFile("scenes/rec.json"));
    w.Engine().LoadSceneNow(entry);
    auto* p = w.Engine().FindObjectOfType<hopfill::RecordedPlayer>();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->recordedStages.size(), 1u);
    // The scene file started with one step, [1, 0], and the D press added another: 1 + 1 = 2.
    EXPECT_EQ(p->recordedStages[0].recordedSteps.size(), 2u);
  }
  fs::remove_all(dir);
}

}  // namespace
