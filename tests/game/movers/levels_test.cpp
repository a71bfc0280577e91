// The shipped levels, loaded from data/ as the game loads them and played headless.
#include <gtest/gtest.h>

#include "engine/data/data_loader.hpp"
#include "game/board/map_generation.hpp"
#include "game/board/tile_manager.hpp"
#include "game/board/tile_object.hpp"
#include "game/flow/event_manager.hpp"
#include "game/game_types.hpp"
#include "game/movers/player_controller.hpp"
#include "game/movers/recorded_player.hpp"
#include "tests/common/test_world.hpp"

namespace {

// Levels 1 to 48 come in four sets of twelve; from the third set on a character dies.
constexpr int kShippedLevels = 48;
constexpr int kFirstLevelWithDeath = 25;

class ShippedLevel : public ::testing::TestWithParam<int> {};

TEST_P(ShippedLevel, LoadsBuildsAndIsClaimedByEveryCharacter) {
  const int n = GetParam();
  const std::string scene = std::string("scenes/game") + (n < 10 ? "0" : "") + std::to_string(n) + ".json";
  testing_world::TestWorld w;
  engine::TypeRegistry registry;
  hopfill::RegisterGameTypes(registry);
  engine::DataLoader loader(w.Engine(), registry, testing_world::SourceDir() + "/data");
  w.Engine().LoadSceneNow(loader.LoadSceneFile(scene));
  w.Step();
  hopfill::MapGeneration* b = hopfill::MapGeneration::Instance.Get();
  ASSERT_NE(b, nullptr);
  ASSERT_NE(b->tiles, nullptr);
  // The whole map was read: as large as the scene says, and no hole.
  EXPECT_EQ(b->tiles->Width(), b->width);
  EXPECT_EQ(b->tiles->Height(), b->height);
  EXPECT_EQ(b->tiles->EmptyCount(), 0);
  EXPECT_NE(w.Engine().FindObjectOfType<hopfill::PlayerController>(), nullptr);
  auto characters = w.Engine().FindObjectsOfType<hopfill::RecordedPlayer>();
  ASSERT_FALSE(characters.empty());
  for (const auto& line : w.LogLines()) {
    EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    EXPECT_NE(line.level, engine::LogLevel::Warning) << line.text;
  }
  // Game time stands until the player's first press.
  hopfill::EventManager::GameStartEvent();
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
  EXPECT_EQ(died, n >= kFirstLevelWithDeath);
}

INSTANTIATE_TEST_SUITE_P(Data, ShippedLevel, ::testing::Range(1, kShippedLevels + 1));

}  // namespace
