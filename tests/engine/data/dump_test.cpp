/*
 * Fills a test world with objects, components, an asset, settings and a log line, dumps it to JSON
 * and compares the parts with what was put in. A type registry decides under which names component
 * and asset types appear and which of their fields are written. The first test covers the content
 * of a dump, the second the paths, which must tell apart objects of the same name. A dump shows
 * the state at the call, so each test steps the world before taking one.
 */
#include "engine/data/state_dump.hpp"

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "tests/common/test_world.hpp"

namespace {

struct Cell {
  std::int32_t ID = 0;
};

// Registered under the name MapGeneration, which shows that the dump takes the type's name from
// the registry and not from the class. Its height is not registered.
class Board : public engine::Component {
 public:
  std::int32_t width = 2;
  std::int32_t height = 3;
  // Indexed [column][row], as the game's grids are.
  std::vector<std::vector<Cell>> cells;
};

// Deliberately left out of the registry, to see how the dump treats a type it has no fields for.
class Unlisted : public engine::Component {};

class Purse : public engine::DataAsset {
 public:
  std::int32_t amount = 5;
};

TEST(StateDump, ListsTheEngineObjectsFieldsAssetsSettingsAndLog) {
  engine::Log::SetStderrEnabled(false);
  testing_world::TestWorld world;
  // Cleared after the world is made, so that lines from its setup do not count towards the single
  // log entry expected below.
  engine::Log::Clear();
  engine::TypeRegistry registry;
  registry.RegisterComponent<Board>("MapGeneration")
      .Field("width", &Board::width)
      .ReadOnly("tiles", [](const Board& b) {
        // Converts each Cell to its bare ID, keeping the outer index as the column; the result is
        // plain nested numbers that JSON can hold.
        std::vector<std::vector<std::int32_t>> ids;
        for (const auto& column : b.cells) {
          ids.emplace_back();
          for (const Cell& c : column) ids.back().push_back(c.ID);
        }
        return ids;
      });
  registry.RegisterAsset<Purse>("Resource").Field("amount", &Purse::amount);

  engine::Engine& e = world.Engine();
  // Scenes without a build function start empty, so the dump holds only the objects made here.
  e.SetSceneList({{"Logo", nullptr}, {"Game", nullptr}, {"More", nullptr}});
  e.LoadSceneNow(1);
  engine::SceneObject& root = e.CreateObject("Board");
  root.Transform().SetPosition({1, 2, 3});
  auto& board = root.AddComponent<Board>();
  board.cells = {{{0}, {1}, {2}}, {{3}, {4}, {5}}};
  engine::SceneObject& child = e.CreateObject("Tile", &root.Transform());
  child.Transform().SetLocalPosition({0, 0, 1});
  // Inactive objects must still be dumped, with their active flag false.
  child.SetActive(false);
  child.AddComponent<Unlisted>();
  engine::SceneObject& kept = e.CreateObject("Keeper");
  e.DontDestroyOnLoad(kept);
  e.AddAsset("assets/coins.json", std::make_unique<Purse>());
  engine::Log::Warning("careful");
  world.Step(3);

  const engine::Json dump =
      engine::StateDump(e, registry, nullptr, {{"CurrentLevel", "4"}, {"Name", "x"}});
  EXPECT_EQ(dump["frame"], 3);
  // Three frames at the test world's default length of 1/60 s.
  EXPECT_NEAR(dump["time"].get<double>(), 3.0 / 60.0, 1e-9);
  EXPECT_EQ(dump["scene"], (engine::Json{{"index", 1}, {"name", "Game"}, {"count", 3}}));
  EXPECT_EQ(dump["settings"], (engine::Json{{"CurrentLevel", "4"}, {"Name", "x"}}));
  ASSERT_EQ(dump["log"].size(), 1u);
  EXPECT_EQ(dump["log"][0], (engine::Json{{"level", "warning"}, {"text", "careful"}}));

  const engine::Json& objects = dump["objects"];
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0]["path"], "Board");
  EXPECT_EQ(objects[0]["active"], true);
  EXPECT_EQ(objects[0]["position"], engine::Json::parse("[1.0, 2.0, 3.0]"));
  EXPECT_EQ(objects[0]["scale"], engine::Json::parse("[1.0, 1.0, 1.0]"));
  ASSERT_EQ(objects[0]["components"].size(), 1u);
  EXPECT_EQ(objects[0]["components"][0]["type"], "MapGeneration");
  EXPECT_EQ(objects[0]["components"][0]["fields"]["width"], 2);
  EXPECT_EQ(objects[0]["components"][0]["fields"]["tiles"], engine::Json::parse("[[0,1,2],[3,4,5]]"))
      << "a grid is dumped column by column";
  EXPECT_EQ(objects[1]["path"], "Board/Tile");
  EXPECT_EQ(objects[1]["active"], false);
  // The parent's (1, 2, 3) plus the local (0, 0, 1).
  EXPECT_EQ(objects[1]["position"], engine::Json::parse("[1.0, 2.0, 4.0]")) << "world position";
  // An unregistered component is still listed, with an empty fields object and a type text that
  // contains the class name.
  EXPECT_EQ(objects[1]["components"][0]["fields"], engine::Json::object());
  EXPECT_NE(objects[1]["components"][0]["type"].get<std::string>().find("Unlisted"), std::string::npos);
  EXPECT_EQ(objects[2]["path"], "Keeper") << "kept-alive objects come after the active scene's";

  ASSERT_EQ(dump["assets"].size(), 1u);
  EXPECT_EQ(dump["assets"][0],
            (engine::Json{{"file", "assets/coins.json"}, {"type", "Resource"}, {"fields", {{"amount", 5}}}}));

  // A destroyed object leaves the dump at once.
  e.Destroy(child);
  world.Step();
  // Of the three objects Board and Keeper remain.
  EXPECT_EQ(engine::StateDump(e, registry, nullptr, {})["objects"].size(), 2u);
}

TEST(StateDump, EveryObjectHasAPathOfItsOwn) {
  engine::Log::SetStderrEnabled(false);
  testing_world::TestWorld world;
  engine::TypeRegistry registry;
  engine::Engine& e = world.Engine();
  e.SetSceneList({{"Game", nullptr}});
  e.LoadSceneNow(0);
  // Two roots called Turn (one kept alive, in the other scene), three children called Arm under
  // the first, one under the second, and an object whose own name looks like a numbered one.
  engine::SceneObject& turn = e.CreateObject("Turn");
  engine::SceneObject& turn2 = e.CreateObject("Turn");
  for (int i = 0; i < 3; ++i) e.CreateObject("Arm", &turn.Transform());
  e.CreateObject("Arm[1]", &turn.Transform());
  // The inner call makes the second Turn's Arm first, and Hand then goes under it, so a numbered
  // parent is seen in a deeper path.
  e.CreateObject("Hand", &e.CreateObject("Arm", &turn2.Transform()).Transform());
  e.DontDestroyOnLoad(e.CreateObject("Turn"));
  world.Step();

  std::vector<std::string> paths;
  const engine::Json dump = engine::StateDump(e, registry, nullptr, {});
  for (const auto& o : dump["objects"]) {
    paths.push_back(o["path"].get<std::string>());
  }
  // Repeats are numbered from [1] among siblings, and the first keeps the plain name. The object
  // really named Arm[1] finds Turn/Arm[1] already given to the second Arm, so it gets a further
  // [1]. Numbering starts again under each parent, as Turn[1]/Arm shows, but roots are counted
  // across both scenes, which makes the kept Turn number 2.
  EXPECT_EQ(paths, (std::vector<std::string>{"Turn", "Turn/Arm", "Turn/Arm[1]", "Turn/Arm[2]",
                                             "Turn/Arm[1][1]", "Turn[1]", "Turn[1]/Arm",
                                             "Turn[1]/Arm/Hand", "Turn[2]"}));
}

}  // namespace
