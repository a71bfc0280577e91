// The shipped levels, loaded from data/ as the game loads them and played headless.
#include <gtest/gtest.h>

#include "engine/data/data_loader.hpp"
#include "game/board/map_generation.hpp"
#include "game/board/tile_manager.hpp"
#include "game/board/tile_object.hpp"
#include "game/game_types.hpp"
#include "game/movers/player_controller.hpp"
#include "game/movers/recorded_player.hpp"
#include "tests/common/test_world.hpp"

namespace {

struct LevelCase {
  const char* scene;
  int width, height;
  int characters;
  bool someoneDies;
};

class ShippedLevel : public ::testing::TestWithParam<LevelCase> {};

TEST_P(ShippedLevel, LoadsBuildsAndIsClaimedByEveryCharacter) {
  const LevelCase& c = GetParam();
  testing_world::TestWorld w;
  engine::TypeRegistry registry;
  hopfill::RegisterGameTypes(registry);
  engine::DataLoader loader(w.Engine(), registry, testing_world::SourceDir() + "/data");
  w.Engine().LoadSceneNow(loader.LoadSceneFile(c.scene));
  w.Step();
  hopfill::MapGeneration* b = hopfill::MapGeneration::Instance.Get();
  ASSERT_NE(b, nullptr);
  ASSERT_NE(b->tiles, nullptr);
  EXPECT_EQ(b->tiles->Width(), c.width);
  EXPECT_EQ(b->tiles->Height(), c.height);
  EXPECT_EQ(b->tiles->EmptyCount(), 0);
  EXPECT_NE(w.Engine().FindObjectOfType<hopfill::PlayerController>(), nullptr);
  auto characters = w.Engine().FindObjectsOfType<hopfill::RecordedPlayer>();
  ASSERT_EQ(static_cast<int>(characters.size()), c.characters);
  for (const auto& line : w.LogLines()) {
    EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    EXPECT_NE(line.level, engine::LogLevel::Warning) << line.text;
  }
  w.Step(60 * 30);
  for (auto* p : characters) {
    SCOPED_TRACE(p->Object().Name());
    EXPECT_TRUE(p->didFinish);
    if (p->isDeadAfterReplay) continue;
    // Every tile its masks marked is its colour now, and shows it.
    int claimed = 0;
    for (int x = 0; x < b->tiles->Width(); ++x) {
      for (int y = 0; y < b->tiles->Height(); ++y) {
        if (b->tiles->At(x, y)->ID != static_cast<int>(p->color)) continue;
        ++claimed;
        EXPECT_EQ(hopfill::TileManager::Instance->instantiatedTiles->View(x, y)->LatestID(),
                  static_cast<int>(p->color))
            << x << "," << y;
      }
    }
    // Characters claim over each other's land, so a late claimer can leave an early one little.
    EXPECT_GT(claimed, 0);
  }
  bool died = false;
  for (auto* p : characters) died = died || p->isDeadAfterReplay;
  EXPECT_EQ(died, c.someoneDies);
}

INSTANTIATE_TEST_SUITE_P(Data, ShippedLevel,
                         ::testing::Values(LevelCase{"scenes/game01.json", 6, 8, 1, false},
                                           LevelCase{"scenes/game02.json", 7, 9, 1, false},
                                           LevelCase{"scenes/game03.json", 8, 10, 2, false},
                                           LevelCase{"scenes/game04.json", 8, 11, 2, false},
                                           LevelCase{"scenes/game05.json", 9, 12, 2, false},
                                           LevelCase{"scenes/game06.json", 10, 12, 3, false},
                                           LevelCase{"scenes/game07.json", 10, 13, 3, true},
                                           LevelCase{"scenes/game08.json", 11, 14, 3, true},
                                           LevelCase{"scenes/game09.json", 12, 15, 4, false},
                                           LevelCase{"scenes/game10.json", 12, 16, 4, true},
                                           LevelCase{"scenes/game11.json", 13, 17, 4, true},
                                           LevelCase{"scenes/game12.json", 14, 18, 4, true}));

}  // namespace
