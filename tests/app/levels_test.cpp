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

// The four sets of twelve levels, in the order a player meets them. Each brings one idea and keeps
// those before it; through a set the boards grow, characters join and the pace tightens.
constexpr int kPerSet = 12;
struct LevelSet {
  const char* idea;
  bool dashes;
  bool death;
};
constexpr std::array<LevelSet, 4> kSets{{{"claims", false, false},
                                         {"dashes", true, false},
                                         {"deaths", true, true},
                                         {"shapes", true, true}}};
constexpr int kLevelCount = static_cast<int>(kSets.size()) * kPerSet;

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

  // Where the ball rests after `keys` from the start (a key that moves nothing leaves it).
  [[nodiscard]] Cell RestAfter(const std::string& keys) const {
    Cell at = start;
    for (const char k : keys) at = Slide(at, k).value_or(at);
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

// The frame of a script's first input: a slide, or a tap that starts the game's time.
int FirstInputFrame(const json& script) {
  return script["frames"].empty() ? -1 : script["frames"][0]["frame"].get<int>();
}

// The solution with one slide (its key's press and release) left out: of those, the one whose
// resting cell on the board is nearest the goal, the likeliest to win if the game's slides and
// the search's differed.
json ShorterScript(const json& solution, const Board& board, Cell goal) {
  const json& frames = solution["frames"];
  std::optional<json> best;
  int bestDistance = 0;
  for (std::size_t drop = 0; drop < frames.size(); ++drop) {
    if (!frames[drop].contains("keys_down")) continue;
    const std::string key = frames[drop]["keys_down"][0];
    json shorter = solution;
    shorter["frames"] = json::array();
    bool releaseDropped = false;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      if (i == drop) continue;
      if (i > drop && !releaseDropped && frames[i].value("keys_up", json::array()) == json::array({key})) {
        releaseDropped = true;
        continue;
      }
      shorter["frames"].push_back(frames[i]);
    }
    const Cell at = board.RestAfter(KeysOf(shorter));
    const int distance = std::abs(at.first - goal.first) + std::abs(at.second - goal.second);
    if (!best || distance <= bestDistance) {
      best = shorter;
      bestDistance = distance;
    }
  }
  return best.value_or(solution);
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

// One case per level, so that the test runner spreads them.
class Level : public Levels, public ::testing::WithParamInterface<int> {
 protected:
  [[nodiscard]] int Number() const { return GetParam(); }
  [[nodiscard]] const LevelSet& Set() const { return kSets[static_cast<std::size_t>((Number() - 1) / kPerSet)]; }
  [[nodiscard]] int PlaceInSet() const { return (Number() - 1) % kPerSet; }
};

// What a level's data says about it, read as the game reads it: its board, its goal and par, its
// characters, and the size of its board, cast and slides beside the level before it in its set.
struct Facts {
  Board board;
  Cell goal;
  int par = 0;
  int characters = 0;
  bool dashes = false, death = false;
  int shortest = 0;     // by the search over slides
  double pace = 0;      // the solution's mean seconds from one slide to the next
};

Facts ReadFacts(int n) {
  Facts f;
  const json scene = ReadJson(ScenePath(n));
  f.board = ReadBoard(LevelDir(n) + "/map.png");
  for (const json* g : WithComponent(scene, "LevelGoal")) {
    const json& goal = *Component(*g, "LevelGoal");
    f.goal = {goal["goalX"].get<int>(), goal["goalY"].get<int>()};
    f.par = goal.value("par", 0);
  }
  for (const json* c : WithComponent(scene, "RecordedPlayer")) {
    const json& rp = *Component(*c, "RecordedPlayer");
    ++f.characters;
    f.dashes = f.dashes || !rp.value("dashSteps", json::array()).empty();
    f.death = f.death || rp.value("isDeadAfterReplay", false);
  }
  const std::map<Cell, int> slides = f.board.Solve();
  f.shortest = slides.count(f.goal) ? slides.at(f.goal) : -1;
  const json solution = ReadJson(LevelDir(n) + "/solution.json");
  std::vector<int> presses;
  for (const json& fr : solution["frames"]) {
    if (fr.contains("keys_down")) presses.push_back(fr["frame"].get<int>());
  }
  if (presses.size() > 1) f.pace = (presses.back() - presses.front()) / 60.0 / static_cast<double>(presses.size() - 1);
  return f;
}

TEST_P(Level, IsAPuzzleWhoseParItsShortestSolutionPlays) {
  const int n = Number();
  const json scene = ReadJson(ScenePath(n));
  const std::string folder = "levels/level" + Two(n) + "/";

  // One board of the map's size, in the shipped palette; a goal that presses the panel's
  // buttons; a camera, the interface and a move counter.
  const auto boards = WithComponent(scene, "MapGeneration");
  ASSERT_EQ(boards.size(), 1u);
  const json& gen = *Component(*boards[0], "MapGeneration");
  EXPECT_EQ(gen["mapTexture"], folder + "map.png");
  const Facts facts = ReadFacts(n);
  const Board& board = facts.board;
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
  bool camera = false, ui = false;
  for (const json& o : scene["objects"]) {
    camera = camera || (o.value("name", "") == "Main Camera" && Component(o, "Camera"));
    ui = ui || o.value("template", "") == "prefabs/game_ui.json";
  }
  EXPECT_TRUE(camera);
  EXPECT_TRUE(ui);

  // The characters: their routes walk from cell to neighbouring floor cell (they paint only the
  // cells they arrive at), each stage has a mask of the board's size, each dash point names a
  // step of the route.
  std::set<std::string> colours;
  for (const json* c : WithComponent(scene, "RecordedPlayer")) {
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
      ASSERT_LT(d[0].get<std::size_t>(), stages.size());
      EXPECT_LT(d[1].get<std::size_t>(), stages[d[0].get<std::size_t>()]["recordedSteps"].size());
    }
  }
  EXPECT_EQ(static_cast<int>(colours.size()), facts.characters) << "each character claims a colour of its own";

  // The set's idea and those before it are in play.
  EXPECT_EQ(facts.dashes, Set().dashes);
  EXPECT_EQ(facts.death, Set().death);

  // The goal is reachable only by a sequence of slides; the solution is a shortest one, and its
  // length is the par the scene states.
  ASSERT_GT(facts.shortest, 0) << "the goal cannot be reached";
  EXPECT_GE(facts.shortest, 2);
  const json solution = ReadJson(LevelDir(n) + "/solution.json");
  const std::string keys = KeysOf(solution);
  Cell at = board.start;
  for (const char k : keys) {
    const std::optional<Cell> to = board.Slide(at, k);
    EXPECT_TRUE(to) << "the solution pushes into a wall with " << k;
    if (to) at = *to;
  }
  EXPECT_EQ(at, facts.goal) << "the solution " << keys << " does not end on the goal";
  EXPECT_EQ(static_cast<int>(keys.size()), facts.shortest) << "the solution is not the shortest";
  EXPECT_EQ(facts.par, facts.shortest) << "par is not the fewest slides";

  // Both scripts give their first input in the first frames: the game's time may stand still
  // until the first press, and the claims are timed from it.
  EXPECT_GE(FirstInputFrame(solution), 1);
  EXPECT_LE(FirstInputFrame(solution), 3);
  const int loseFirst = FirstInputFrame(ReadJson(LevelDir(n) + "/lose.json"));
  EXPECT_GE(loseFirst, 1);
  EXPECT_LE(loseFirst, 3);

  // A set's first level teaches on its smallest board with one character; after it, boards,
  // casts and solutions do not shrink and the pace does not slow from one level to the next.
  if (PlaceInSet() == 0) {
    EXPECT_EQ(facts.characters, 1);
    for (int other = n + 1; other < n + kPerSet; ++other) {
      const Board b = ReadBoard(LevelDir(other) + "/map.png");
      EXPECT_LT(board.width * board.height, b.width * b.height) << "level " << other;
    }
  } else {
    const Facts before = ReadFacts(n - 1);
    EXPECT_GE(board.width * board.height, before.board.width * before.board.height);
    EXPECT_GE(facts.characters, before.characters);
    EXPECT_GE(facts.shortest, before.shortest);
    EXPECT_LE(facts.pace, before.pace + 1e-9);
  }
}

// Under the sanitizers (about ten times slower) the solutions and the losing scripts are played,
// the proof that each level is won and lost; the release build also plays a solution one slide
// shorter.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOPFILL_LEVELS_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(HOPFILL_LEVELS_UNDER_ASAN)
constexpr bool kPlayShorterScripts = false;
#else
constexpr bool kPlayShorterScripts = true;
#endif

TEST_P(Level, IsWonByItsSolutionAndLostByItsLosingScript) {
  const int n = Number();
  const Facts facts = ReadFacts(n);
  const std::string solution = LevelDir(n) + "/solution.json";
  const Outcome won = Play(n, solution);
  ASSERT_EQ(won.exitCode, 0) << won.err;
  // Still the level's scene: the run ends before the goal's pause has clicked next.
  EXPECT_EQ(won.scene, "Level" + Two(n));
  EXPECT_EQ(won.state, "won");
  EXPECT_EQ(won.moves, facts.par);

  const Outcome lost = Play(n, LevelDir(n) + "/lose.json");
  ASSERT_EQ(lost.exitCode, 0) << lost.err;
  EXPECT_EQ(lost.scene, "Level" + Two(n));
  EXPECT_EQ(lost.state, "lost");

  if (!kPlayShorterScripts) return;
  // The search says that fewer slides than par cannot reach the goal; the game agrees.
  const json shorter = ShorterScript(ReadJson(solution), facts.board, facts.goal);
  ASSERT_EQ(static_cast<int>(KeysOf(shorter).size()) + 1, facts.par);
  ASSERT_NE(facts.board.RestAfter(KeysOf(shorter)), facts.goal) << "the search found a way shorter than par";
  {
    std::ofstream out(tmp + "/shorter.json");
    out << shorter.dump();
  }
  const Outcome shortOne = Play(n, tmp + "/shorter.json");
  ASSERT_EQ(shortOne.exitCode, 0) << shortOne.err;
  EXPECT_NE(shortOne.state, "won") << KeysOf(shorter) << " wins in fewer slides than par";
}

INSTANTIATE_TEST_SUITE_P(Shipped, Level, ::testing::Range(1, kLevelCount + 1),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + Two(info.param); });

TEST_F(Levels, NoTwoLevelsShareAMap) {
  std::map<std::string, int> seen;
  for (int n = 1; n <= kLevelCount; ++n) {
    const Board b = ReadBoard(LevelDir(n) + "/map.png");
    std::string key = std::to_string(b.width) + "x" + std::to_string(b.height) + ":";
    for (const int k : b.kind) key += static_cast<char>('0' + k + 1);
    const auto [it, fresh] = seen.emplace(key, n);
    EXPECT_TRUE(fresh) << "level " << n << " has the map of level " << it->second;
  }
}

TEST_F(Levels, TheSceneListCyclesThroughTheFortyEightLevels) {
  const json list = ReadJson(Data() + "/scenes.json");
  ASSERT_EQ(list["scenes"].size(), static_cast<std::size_t>(kLevelCount) + 2);
  for (int n = 1; n <= kLevelCount; ++n) {
    EXPECT_EQ(list["scenes"][n + 1], "scenes/game" + Two(n) + ".json");
  }
  // The loading scene loads the stored level's scene: levels 1 to 48 their own, then round again.
  const std::vector<std::pair<int, int>> levelToScene{{1, 1}, {30, 30}, {48, 48}, {49, 1}, {50, 2}, {97, 1}};
  for (const auto& [level, scene] : levelToScene) {
    SCOPED_TRACE("level " + std::to_string(level));
    fs::remove_all(tmp + "/config");
    // 0.5 s of the loading scene, then the background load: a few objects a frame.
    ASSERT_EQ(Run({"--level", std::to_string(level), "--scene-index", "1", "--frames", "120", "--dump",
                   tmp + "/dump.json"}),
              0)
        << lastErr;
    const json d = ReadJson(tmp + "/dump.json");
    EXPECT_EQ(d["scene"]["index"], scene + 1);
    EXPECT_EQ(d["scene"]["name"], "Level" + Two(scene));
  }
}

}  // namespace
