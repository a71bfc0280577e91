// The shipped levels as a player meets them: each scene's data read as the game reads it, its
// board solved by a search over slides, and its solution and losing scripts played headless.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <queue>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/io/png.hpp"
#include "tests/app/run_game.hpp"
#include "tests/common/test_world.hpp"

#ifndef HOPFILL_EXE
#error "tests/app/CMakeLists.txt tells these tests where the game's executable is"
#endif

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// What each level is meant to bring, in the order a player meets them. The difficulty rises:
// boards grow, characters join, dash points and a death appear.
struct Level {
  int number;
  int characters;
  bool dashes;
  bool death;
};
constexpr std::array<Level, 12> kLevels{{{1, 1, false, false},
                                         {2, 1, false, false},
                                         {3, 2, false, false},
                                         {4, 2, true, false},
                                         {5, 2, true, false},
                                         {6, 3, true, false},
                                         {7, 3, true, true},
                                         {8, 3, true, true},
                                         {9, 4, true, false},
                                         {10, 4, true, true},
                                         {11, 4, true, true},
                                         {12, 4, true, true}}};

std::string Data() { return testing_world::SourceDir() + "/data"; }

std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
std::string ScenePath(int n) { return Data() + "/scenes/game" + Two(n) + ".json"; }
std::string LevelDir(int n) { return Data() + "/levels/level" + Two(n); }

json ReadJson(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  return json::parse(in);
}

const json* Component(const json& object, const std::string& type) {
  if (!object.contains("components")) return nullptr;
  for (const json& c : object["components"]) {
    if (c["type"] == type) return c.contains("fields") ? &c["fields"] : &c;
  }
  return nullptr;
}

// The scene's objects that carry a component of `type`.
std::vector<const json*> WithComponent(const json& scene, const std::string& type) {
  std::vector<const json*> out;
  for (const json& o : scene["objects"]) {
    if (Component(o, type)) out.push_back(&o);
  }
  return out;
}

using Cell = std::pair<int, int>;

// The board as the map image gives it: walls, holes (pixels of no tile colour) and the start.
struct Board {
  int width = 0, height = 0;
  std::vector<int> kind;  // -1 for a hole
  Cell start{-1, -1};

  [[nodiscard]] bool Floor(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && kind[y * width + x] != 1 &&
           kind[y * width + x] != -1;
  }

  // Where a slide from `at` comes to rest, or nothing when the first tile is blocked.
  [[nodiscard]] std::optional<Cell> Slide(Cell at, char key) const {
    const int dx = key == 'd' ? 1 : key == 'a' ? -1 : 0, dy = key == 'w' ? 1 : key == 's' ? -1 : 0;
    if (!Floor(at.first + dx, at.second + dy)) return std::nullopt;
    while (Floor(at.first + dx, at.second + dy)) at = {at.first + dx, at.second + dy};
    return at;
  }

  // The fewest slides from the start to every cell where the ball can rest.
  [[nodiscard]] std::map<Cell, int> Solve() const {
    std::map<Cell, int> slides{{start, 0}};
    std::queue<Cell> queue;
    queue.push(start);
    while (!queue.empty()) {
      const Cell at = queue.front();
      queue.pop();
      for (const char key : {'w', 'a', 's', 'd'}) {
        const std::optional<Cell> to = Slide(at, key);
        if (to && slides.emplace(*to, slides[at] + 1).second) queue.push(*to);
      }
    }
    return slides;
  }
};

Board ReadBoard(const std::string& map) {
  const engine::Texture t = engine::LoadPng(map);
  Board b;
  b.width = t.Width();
  b.height = t.Height();
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      const engine::Color c = t.GetPixel(x, y);
      // The six tile colours, exactly, as the board builder decodes them.
      static const std::array<std::array<float, 4>, 6> kinds{
          {{1, 1, 1, 1}, {0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}}};
      int kind = -1;
      for (int k = 0; k < 6 && kind < 0; ++k) {
        if (c.r == kinds[k][0] && c.g == kinds[k][1] && c.b == kinds[k][2] && c.a == kinds[k][3]) kind = k;
      }
      b.kind.push_back(kind);
    }
  }
  // The first red tile in the builder's order (lowest column, then lowest row) is the start.
  for (int x = 0; x < b.width && b.start.first < 0; ++x) {
    for (int y = 0; y < b.height && b.start.first < 0; ++y) {
      if (b.kind[y * b.width + x] == 2) b.start = {x, y};
    }
  }
  return b;
}

// The keys a script presses, in order.
std::string KeysOf(const json& script) {
  std::string keys;
  for (const json& f : script["frames"]) {
    for (const json& k : f.value("keys_down", json::array())) keys += k.get<std::string>();
  }
  return keys;
}

struct Outcome {
  int exitCode = -1;
  std::string err;
  std::string state;
  int moves = -1;
  std::string scene;
};

class Levels : public ::testing::Test {
 protected:
  Levels() : tmp(testing_world::MakeTempDir("hopfill-levels")) {}
  ~Levels() override { fs::remove_all(tmp); }

  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), {HOPFILL_EXE, "--headless", "--no-watch", "--data", Data(), "--save-dir",
                               tmp + "/save", "--config-dir", tmp + "/config"});
    const app_test::RunResult r = app_test::Run(std::move(args), tmp);
    lastErr = r.err;
    return r.exitCode;
  }

  // Plays `script` on level `n`'s scene alone, from a fresh stored level, and reads the goal.
  Outcome Play(int n, const std::string& script) {
    fs::remove_all(tmp + "/config");
    Outcome o;
    o.exitCode = Run({"--scene", ScenePath(n), "--input", script, "--dump", tmp + "/dump.json"});
    o.err = lastErr;
    if (o.exitCode != 0) return o;
    const json d = ReadJson(tmp + "/dump.json");
    o.scene = d["scene"]["name"];
    for (const json& obj : d["objects"]) {
      if (const json* g = Component(obj, "LevelGoal")) o.state = (*g)["state"];
      if (const json* m = Component(obj, "MoveCounter")) o.moves = (*m)["moves"];
    }
    return o;
  }

  std::string tmp;
  std::string lastErr;
};

TEST_F(Levels, EveryLevelIsAPuzzleWhoseShortestSolutionItsScriptPlays) {
  int lastArea = 0, lastSlides = 0;
  for (const Level& lv : kLevels) {
    SCOPED_TRACE("level " + std::to_string(lv.number));
    const json scene = ReadJson(ScenePath(lv.number));
    const std::string folder = "levels/level" + Two(lv.number) + "/";

    // One board of the map's size, in the shipped palette; a goal that presses the panel's
    // buttons; a camera, the interface and a move counter.
    const auto boards = WithComponent(scene, "MapGeneration");
    ASSERT_EQ(boards.size(), 1u);
    const json& gen = *Component(*boards[0], "MapGeneration");
    EXPECT_EQ(gen["mapTexture"], folder + "map.png");
    const Board board = ReadBoard(LevelDir(lv.number) + "/map.png");
    EXPECT_EQ(gen["width"], board.width);
    EXPECT_EQ(gen["height"], board.height);
    EXPECT_EQ(std::count(board.kind.begin(), board.kind.end(), -1), 0) << "a hole in the map";
    ASSERT_GE(board.start.first, 0) << "no start tile";
    EXPECT_EQ(gen["colors"], *Component(*WithComponent(ReadJson(ScenePath(1)), "MapGeneration")[0],
                                        "MapGeneration")
                                  ->find("colors"))
        << "every level shows the same palette";

    const auto goals = WithComponent(scene, "LevelGoal");
    ASSERT_EQ(goals.size(), 1u);
    const json& goal = *Component(*goals[0], "LevelGoal");
    EXPECT_EQ(goal["nextButton"], "GameCanvas/InGameCanvas/NonRestricted/LevelEndPanel/NextButton");
    EXPECT_EQ(goal["retryButton"], "GameCanvas/InGameCanvas/NonRestricted/LevelEndPanel/RetryButton");
    const Cell goalCell{goal["goalX"].get<int>(), goal["goalY"].get<int>()};
    bool camera = false, ui = false;
    for (const json& o : scene["objects"]) {
      camera = camera || (o.value("name", "") == "Main Camera" && Component(o, "Camera"));
      ui = ui || o.value("template", "") == "prefabs/game_ui.json";
    }
    EXPECT_TRUE(camera);
    EXPECT_TRUE(ui);

    // The characters: their routes walk from cell to neighbouring floor cell (they paint only
    // the cells they arrive at), each stage has a mask of the board's size, each dash point names
    // a step of the route.
    const auto characters = WithComponent(scene, "RecordedPlayer");
    EXPECT_EQ(static_cast<int>(characters.size()), lv.characters);
    bool dashes = false, death = false;
    std::set<std::string> colours;
    for (const json* c : characters) {
      const json& rp = *Component(*c, "RecordedPlayer");
      SCOPED_TRACE(c->value("name", "?"));
      colours.insert(rp["color"].get<std::string>());
      const json& stages = rp["recordedStages"];
      ASSERT_FALSE(stages.empty());
      ASSERT_EQ(rp["recordedClosedAreas"].size(), stages.size());
      std::optional<Cell> last;
      for (std::size_t s = 0; s < stages.size(); ++s) {
        const engine::Texture mask =
            engine::LoadPng(Data() + "/" + rp["recordedClosedAreas"][s].get<std::string>());
        EXPECT_EQ(mask.Width(), board.width);
        EXPECT_EQ(mask.Height(), board.height);
        // Marked in the registry's colour for the character's kind (blue and green swapped),
        // never on a wall (it would become floor), and transparent elsewhere.
        const std::string colour = rp["color"];
        const engine::Color mark = colour == "blue"    ? engine::Color{0, 1, 0, 1}
                                   : colour == "green" ? engine::Color{0, 0, 1, 1}
                                   : colour == "red"   ? engine::Color{1, 0, 0, 1}
                                                       : engine::Color{1, 1, 0, 1};
        int marked = 0;
        for (int y = 0; y < mask.Height(); ++y) {
          for (int x = 0; x < mask.Width(); ++x) {
            const engine::Color p = mask.GetPixel(x, y);
            if (p == mark) {
              ++marked;
              EXPECT_TRUE(board.Floor(x, y)) << "stage " << s << " marks the wall at " << x << "," << y;
            } else {
              EXPECT_EQ(p.a, 0.0f) << "stage " << s << " has a stray pixel at " << x << "," << y;
            }
          }
        }
        EXPECT_GT(marked, 0) << "stage " << s << " claims nothing";
        ASSERT_FALSE(stages[s]["recordedSteps"].empty());
        for (const json& step : stages[s]["recordedSteps"]) {
          const Cell at{step[0].get<int>(), step[1].get<int>()};
          EXPECT_TRUE(board.Floor(at.first, at.second)) << at.first << "," << at.second;
          if (last) {
            EXPECT_EQ(std::abs(at.first - last->first) + std::abs(at.second - last->second), 1)
                << "a jump to " << at.first << "," << at.second;
          }
          last = at;
        }
      }
      for (const json& d : rp.value("dashSteps", json::array())) {
        dashes = true;
        ASSERT_LT(d[0].get<std::size_t>(), stages.size());
        EXPECT_LT(d[1].get<std::size_t>(), stages[d[0].get<std::size_t>()]["recordedSteps"].size());
      }
      death = death || rp.value("isDeadAfterReplay", false);
    }
    EXPECT_EQ(colours.size(), characters.size()) << "each character claims a colour of its own";
    EXPECT_EQ(dashes, lv.dashes);
    EXPECT_EQ(death, lv.death);

    // The goal is reachable only by a sequence of slides, and the solution is a shortest one.
    const std::map<Cell, int> slides = board.Solve();
    ASSERT_TRUE(slides.count(goalCell)) << "the goal cannot be reached";
    EXPECT_GE(slides.at(goalCell), 2);
    const std::string keys = KeysOf(ReadJson(LevelDir(lv.number) + "/solution.json"));
    Cell at = board.start;
    for (const char k : keys) {
      const std::optional<Cell> to = board.Slide(at, k);
      EXPECT_TRUE(to) << "the solution pushes into a wall with " << k;
      if (to) at = *to;
    }
    EXPECT_EQ(at, goalCell) << "the solution " << keys << " does not end on the goal";
    EXPECT_EQ(static_cast<int>(keys.size()), slides.at(goalCell)) << "the solution is not the shortest";

    // Boards and solutions do not shrink from one level to the next.
    EXPECT_GE(board.width * board.height, lastArea);
    EXPECT_GE(slides.at(goalCell), lastSlides);
    lastArea = board.width * board.height;
    lastSlides = slides.at(goalCell);
  }
}

// Under the sanitizers (about ten times slower) only the solutions are played: they are the proof
// that no level is unwinnable. The release build plays the losing scripts too.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOPFILL_LEVELS_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(HOPFILL_LEVELS_UNDER_ASAN)
constexpr bool kPlayLosingScripts = false;
#else
constexpr bool kPlayLosingScripts = true;
#endif

TEST_F(Levels, EachSolutionWinsAndEachLosingScriptLoses) {
  for (const Level& lv : kLevels) {
    SCOPED_TRACE("level " + std::to_string(lv.number));
    const std::string solution = LevelDir(lv.number) + "/solution.json";
    const Outcome won = Play(lv.number, solution);
    ASSERT_EQ(won.exitCode, 0) << won.err;
    // Still the level's scene: the run ends before the goal's pause has clicked next.
    EXPECT_EQ(won.scene, "Level" + Two(lv.number));
    EXPECT_EQ(won.state, "won");
    EXPECT_EQ(won.moves, static_cast<int>(KeysOf(ReadJson(solution)).size()));
    if (!kPlayLosingScripts) continue;
    const Outcome lost = Play(lv.number, LevelDir(lv.number) + "/lose.json");
    ASSERT_EQ(lost.exitCode, 0) << lost.err;
    EXPECT_EQ(lost.scene, "Level" + Two(lv.number));
    EXPECT_EQ(lost.state, "lost");
  }
}

TEST_F(Levels, TheSceneListCyclesThroughTheTwelveLevels) {
  const json list = ReadJson(Data() + "/scenes.json");
  ASSERT_EQ(list["scenes"].size(), kLevels.size() + 2);
  for (const Level& lv : kLevels) {
    EXPECT_EQ(list["scenes"][lv.number + 1], "scenes/game" + Two(lv.number) + ".json");
  }
  // The loading scene loads the stored level's scene: levels 1 to 12 their own, then round again.
  const std::vector<std::pair<int, int>> levelToScene{{1, 1}, {7, 7}, {12, 12}, {13, 1},
                                                      {14, 2}, {24, 12}, {25, 1}};
  for (const auto& [level, scene] : levelToScene) {
    SCOPED_TRACE("level " + std::to_string(level));
    fs::remove_all(tmp + "/config");
    ASSERT_EQ(Run({"--level", std::to_string(level), "--scene-index", "1", "--frames", "60", "--dump",
                   tmp + "/dump.json"}),
              0)
        << lastErr;
    const json d = ReadJson(tmp + "/dump.json");
    EXPECT_EQ(d["scene"]["index"], scene + 1);
    EXPECT_EQ(d["scene"]["name"], "Level" + Two(scene));
  }
}

}  // namespace
