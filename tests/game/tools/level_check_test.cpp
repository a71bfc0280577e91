/*
 * Tests the level checker by running it on a temporary copy of the fixture data folder, broken in
 * one way at a time. The first half patches the clean level into a new scene file and looks for
 * the expected sentence and JSON pointer among the reported lines. The second half damages scene
 * lists, templates, maps and asset indexes, lets the game's own loader refuse the folder, and
 * demands that the checker reports the same refusal. The fixture object owns the temporary folders
 * and mutes the log's stderr output while a test runs, so its constructor and destructor undo each
 * other.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "engine/core/log.hpp"
#include "engine/data/data_loader.hpp"
#include "engine/data/json_reader.hpp"
#include "engine/io/paths.hpp"
#include "game/game_types.hpp"
#include "game/tools/level_check.hpp"
#include "tests/common/test_world.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Used as the failure message of the report checks, so that a failing test shows what the checker
// did say.
std::string Lines(const hopfill::LevelCheckReport& r) {
  std::string out;
  for (const auto& p : r.problems) out += p.line + "\n";
  return out;
}

// A copy of the fixture data folder, in which each case writes its own broken version of the
// clean level scenes/good.json.
class LevelCheck : public ::testing::Test {
 protected:
  // The log is muted because most cases provoke errors on purpose. The recursive copy gives each
  // test its own folder, so a test may overwrite or delete files in it without harming the source
  // fixture.
  LevelCheck() : dir(testing_world::MakeTempDir("hopfill-check")) {
    engine::Log::SetStderrEnabled(false);
    fs::copy(testing_world::TestData("check/data"), dir, fs::copy_options::recursive);
  }
  ~LevelCheck() override {
    engine::Log::SetStderrEnabled(true);
    fs::remove_all(dir);
    // Removing a folder that does not exist is no error, which matters here: only the test that
    // compares with the game creates this one.
    fs::remove_all(outside);
  }
  // good.json with a JSON patch applied, checked alone.
  hopfill::LevelCheckReport CheckPatched(const std::string& patch) {
    std::ifstream in(dir + "/scenes/good.json");
    std::stringstream s;
    s << in.rdbuf();
    const json doc = json::parse(s.str()).patch(json::parse(patch));
    // The unnamed stream is destroyed at the semicolon, which flushes and closes the file before
    // the checker opens it.
    std::ofstream(dir + "/scenes/case.json") << doc.dump(2) << "\n";
    // Naming the scene keeps the fixture's scene list out of the report; that list has a fault of
    // its own, which a later test relies on.
    return hopfill::CheckLevels(dir, "scenes/case.json");
  }
  std::string dir;
  // Its initialiser reads dir, so it must stay declared after dir: members are initialised in
  // declaration order.
  std::string outside = dir + "-outside";  // a folder beside the data folder
};

TEST_F(LevelCheck, TheFixtureLevelAndTheShippedDataAreClean) {
  const auto good = hopfill::CheckLevels(dir, "scenes/good.json");
  EXPECT_TRUE(good.Clean()) << Lines(good);
  EXPECT_EQ(good.scenesChecked, 1);
  // Without a scene name the checker goes by the folder's scene list, here that of the shipped
  // data.
  const auto shipped = hopfill::CheckLevels(testing_world::SourceDir() + "/data");
  EXPECT_TRUE(shipped.Clean()) << Lines(shipped);
  // A clean report proves little if no scene was looked at, so the count guards against an empty
  // pass.
  EXPECT_GE(shipped.scenesChecked, 2);
}

TEST_F(LevelCheck, EachBrokenLevelGetsOneLineThatSaysWhatAndWhere) {
  // Pointer prefixes into good.json: object 2 is Blue, the recorded character. Object 1 is the
  // board, whose component 1 is the MapGeneration builder and component 0 the TileManager
  // registry. Both depend on the order of objects and components in the fixture.
  const std::string blue = "/objects/2/components/0/fields";
  const std::string board = "/objects/1/components/1/fields";
  // The expected numbers follow from a 4 x 3 board with indices from 0. Step (4, 1) is off it
  // because x ends at 3, and goal (1, 3) is blamed on goalY because only y is too large. A palette
  // of 3 colours covers kinds 0 to 2, so kind 3 (blue) is the first it lacks. An object added at
  // "/objects/-" is appended after the fixture's four, which is why its pointer starts with
  // /objects/4.
  struct Case {
    const char* what;
    std::string patch;
    // Matched as a part of the reported line, so it can leave out the file name and pointer around
    // it.
    std::string says;
    std::string pointer;  // "" when the line has no place to point at
  } cases[] = {
      {"a map larger than the board", R"([{"op":"replace","path":")" + board + R"(/width","value":3}])",
       "the map levels/map.png is 4 x 3 but the board (width x height) is 3 x 3", board + "/width"},
      {"a map smaller than the board",
       R"([{"op":"replace","path":")" + board + R"(/mapTexture","value":"levels/wide.png"}])",
       "the map levels/wide.png is 5 x 3 but the board (width x height) is 4 x 3", board + "/width"},
      {"a pixel of no tile colour",
       R"([{"op":"replace","path":")" + board + R"(/mapTexture","value":"levels/stray.png"}])",
       "1 pixel of the map levels/stray.png matches no tile colour (it would be a hole); the "
       "first is at (2, 1)",
       board + "/mapTexture"},
      {"no red start tile",
       R"([{"op":"replace","path":")" + board + R"(/mapTexture","value":"levels/nored.png"}])",
       "has no red (FF 00 00) start tile", board + "/mapTexture"},
      {"a builder's palette too short for the map's kinds",
       R"([{"op":"replace","path":")" + board + R"(/colors","value":[[1,1,1],[0,0,0],[1,0,0]]},
           {"op":"replace","path":"/objects/3/components/0/fields/fillIDs","value":[2]},
           {"op":"replace","path":"/objects/3/components/0/fields/fillPoses","value":[[0,0]]},
           {"op":"replace","path":")" + blue + R"(/color","value":"red"}])",
       "the board's palette has 3 colours, too few for kind 3 (blue) on the map at (3, 0)",
       board + "/colors"},
      {"a builder's palette that lacks a character's colour",
       R"([{"op":"replace","path":")" + blue + R"(/color","value":"yellow"},
           {"op":"replace","path":")" + board + R"(/colors","value":[[1,1,1],[0,0,0],[1,0,0],[0,0,1]]}])",
       "Blue paints in kind 5 (yellow), which the board's palette (4 colours) lacks", blue + "/color"},
      {"a registry's palette that lacks a character's colour",
       R"([{"op":"add","path":"/objects/1/components/0/fields/colors","value":[[1,1,1],[0,0,0],[1,0,0]]}])",
       "Blue claims with kind 3 (blue), but the TileManager's palette has 3 colours: its masks "
       "would mark nothing",
       blue + "/color"},
      {"a stage without a mask",
       R"([{"op":"remove","path":")" + blue + R"(/recordedClosedAreas/1"}])",
       "stage 1 of Blue has no mask", blue + "/recordedClosedAreas"},
      {"a mask smaller than the board",
       R"([{"op":"replace","path":")" + blue + R"(/recordedClosedAreas/1","value":"levels/small_mask.png"}])",
       "the mask levels/small_mask.png of stage 1 is 2 x 2, smaller than the 4 x 3 board",
       blue + "/recordedClosedAreas/1"},
      {"a step off the board",
       R"([{"op":"replace","path":")" + blue + R"(/recordedStages/1/recordedSteps/1","value":[4,1]}])",
       "step 1 of stage 1, (4, 1), is off the 4 x 3 board", blue + "/recordedStages/1/recordedSteps/1"},
      {"a step on a wall",
       R"([{"op":"replace","path":")" + blue + R"(/recordedStages/0/recordedSteps/1","value":[1,1]}])",
       "step 1 of stage 0, (1, 1), is on a wall", blue + "/recordedStages/0/recordedSteps/1"},
      {"a step that is not a whole cell",
       R"([{"op":"replace","path":")" + blue + R"(/recordedStages/0/recordedSteps/0","value":[1.5,0]}])",
       "step 0 of stage 0, (1.5, 0), is not a whole cell", blue + "/recordedStages/0/recordedSteps/0"},
      {"a stage without steps",
       R"([{"op":"replace","path":")" + blue + R"(/recordedStages/1/recordedSteps","value":[]},
           {"op":"replace","path":")" + blue + R"(/dashSteps","value":[[0,1]]}])",
       "stage 1 of Blue has no steps", blue + "/recordedStages/1/recordedSteps"},
      {"no route at all",
       R"([{"op":"replace","path":")" + blue + R"(/recordedStages","value":[]},
           {"op":"replace","path":")" + blue + R"(/recordedClosedAreas","value":[]},
           {"op":"replace","path":")" + blue + R"(/dashSteps","value":[]}])",
       "Blue has no route: recordedStages is empty", blue + "/recordedStages"},
      {"a dash entry that names no step",
       R"([{"op":"replace","path":")" + blue + R"(/dashSteps/1","value":[1,2]}])",
       "dash entry 1, [1, 2], names no step of Blue's route", blue + "/dashSteps/1"},
      {"dash entries out of route order",
       R"([{"op":"replace","path":")" + blue + R"(/dashSteps","value":[[1,0],[0,2]]}])",
       "dash entry 1, [0, 2], is out of route order", blue + "/dashSteps/1"},
      {"a start that names no step",
       R"([{"op":"add","path":")" + blue + R"(/currentStep","value":3}])",
       "Blue starts at step 3 of stage 0, which the route does not have", blue + "/currentStep"},
      {"a death cell off the board",
       R"([{"op":"replace","path":")" + blue + R"(/deathPosition","value":[7,0]}])",
       "Blue's deathPosition (7, 0) is off the 4 x 3 board", blue + "/deathPosition"},
      {"recording left on",
       R"([{"op":"add","path":")" + blue + R"(/isRecording","value":true}])",
       "Blue records instead of replaying", blue + "/isRecording"},
      {"a fill without a position",
       R"([{"op":"replace","path":"/objects/3/components/0/fields/fillPoses","value":[]}])",
       "Preview has 1 fill colours but 0 positions", "/objects/3/components/0/fields/fillPoses"},
      {"a registry's palette that cannot export the map's kinds",
       R"([{"op":"add","path":"/objects/1/components/0/fields/colors","value":[[1,1,1],[0,0,0],[1,0,0]]}])",
       "the TileManager's palette has 3 colours, too few for kind 3 (blue) on the map at (3, 0): "
       "the PNG export cannot write it",
       "/objects/1/components/0/fields/colors"},
      {"an analyser image smaller than the board",
       R"([{"op":"add","path":"/objects/-","value":{"name":"Analyser","components":[
           {"type":"ScanlineFill","fields":{"tileSetSprite":"levels/small_mask.png"}}]}}])",
       "the analyser's image levels/small_mask.png is 2 x 2, smaller than the 4 x 3 board",
       "/objects/4/components/0/fields/tileSetSprite"},
      {"an analyser image with a hole",
       R"([{"op":"add","path":"/objects/-","value":{"name":"Analyser","components":[
           {"type":"ScanlineFill","fields":{"tileSetSprite":"levels/stray.png",
            "colorIDToCheckEnum":"red"}}]}}])",
       "1 pixel of the analyser's image levels/stray.png matches no tile colour: the pass cannot "
       "check it; the first is at (2, 1)",
       "/objects/4/components/0/fields/tileSetSprite"},
      {"an analyser image whose first row holds tiles it cannot check",
       R"([{"op":"add","path":"/objects/-","value":{"name":"Analyser","components":[
           {"type":"ScanlineFill","fields":{"tileSetSprite":"levels/map.png"}}]}}])",
       "2 tiles of the first column or row of the analyser's image levels/map.png are neither a wall "
       "nor the checked colour 0 (white): the pass cannot check them; the first is at (0, 0)",
       "/objects/4/components/0/fields/tileSetSprite"},
      {"a goal off the board",
       R"([{"op":"add","path":"/objects/-","value":{"name":"Goal","components":[
           {"type":"LevelGoal","fields":{"goalX":1,"goalY":3}}]}}])",
       "Goal's goal (1, 3) is off the 4 x 3 board: the level cannot be won",
       "/objects/4/components/0/fields/goalY"},
      {"a goal on a wall",
       R"([{"op":"add","path":"/objects/-","value":{"name":"Goal","components":[
           {"type":"LevelGoal","fields":{"goalX":1,"goalY":1}}]}}])",
       "Goal's goal (1, 1) is on a wall: the ball cannot rest there", "/objects/4/components/0/fields/goalX"},
      {"a goal no slide comes to rest on",
       R"([{"op":"add","path":"/objects/-","value":{"name":"Goal","components":[
           {"type":"LevelGoal","fields":{"goalX":2,"goalY":0}}]}}])",
       "Goal's goal (2, 0) is a cell where no slide from the start (0, 0) comes to rest",
       "/objects/4/components/0/fields/goalX"},
      {"no board", R"([{"op":"remove","path":"/objects/1"}])",
       "scenes/case.json: the scene has no MapGeneration", ""},
      {"what loading refuses is passed on whole",
       R"([{"op":"add","path":")" + board + R"(/widht","value":4}])",
       "MapGeneration has no field \"widht\"", board + "/widht"},
  };
  // All cases share one temporary folder, which works because a patch only ever lands in
  // case.json; the images they name are already in the fixture.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto report = CheckPatched(c.patch);
    // A fault may show in more than one way (a board too narrow also puts steps off it); the
    // one the case is about must be there, at its place in the file.
    const auto found = std::find_if(report.problems.begin(), report.problems.end(),
                                    [&](const hopfill::LevelProblem& p) {
                                      return p.line.find(c.says) != std::string::npos;
                                    });
    // Must be an ASSERT: the lines below dereference found, which is not allowed when the search
    // reached the end.
    ASSERT_NE(found, report.problems.end()) << Lines(report);
    // rfind with position 0 can match only at the start, so this tests that the line begins with
    // the scene's file.
    EXPECT_EQ(found->line.rfind("scenes/case.json", 0), 0u) << found->line;
    if (!c.pointer.empty()) {
      // The parentheses make the match exact. With them, "/dashSteps/1" does not pass for
      // "/dashSteps/10" or for a longer path below it.
      EXPECT_NE(found->line.find("(" + c.pointer + ")"), std::string::npos) << found->line;
    }
  }
}

// The counterpart to the goal and analyser cases above, so that tightening a rule does not make it
// refuse good levels. Goal (3, 2) holds the largest x and y that a 4 x 3 board allows.
TEST_F(LevelCheck, WhatTheRulesAcceptStaysClean) {
  // A goal in a corner the ball slides into; an analyser image larger than the board, of walls
  // and the checked colour along its first row and column.
  const auto report = CheckPatched(R"([
      {"op":"add","path":"/objects/-","value":{"name":"Goal","components":[
        {"type":"LevelGoal","fields":{"goalX":3,"goalY":2}}]}},
      {"op":"add","path":"/objects/-","value":{"name":"Analyser","components":[
        {"type":"ScanlineFill","fields":{"tileSetSprite":"levels/analysed.png",
         "colorIDToCheckEnum":"blue"}}]}}])");
  EXPECT_TRUE(report.Clean()) << Lines(report);
}

TEST_F(LevelCheck, TheSceneListMustNameScenesThatExist) {
  // The fixture's own list is left as it is: its entry 3, the fourth name counted from 0, has no
  // file behind it. Exactly one problem is expected, so the other entries must raise none.
  const auto report = hopfill::CheckLevels(dir);
  ASSERT_EQ(report.problems.size(), 1u) << Lines(report);
  EXPECT_EQ(report.problems[0].line.rfind("scenes.json:1:", 0), 0u) << report.problems[0].line;
  EXPECT_NE(report.problems[0].line.find("(/scenes/3): the scene scenes/gone.json does not exist"),
            std::string::npos)
      << report.problems[0].line;
  // The missing scene is reported but not counted as checked.
  EXPECT_EQ(report.scenesChecked, 1);
}

// What the game says when it starts on `dir` and refuses it: its assets, then its scene list
// and every scene the list names ("" when it takes them).
std::string GameRefusal(const std::string& dir) {
  // The persistent data folder is a process-wide setting, so it is remembered, pointed at an empty
  // scratch folder while the engine lives, and put back afterwards.
  const std::string save = engine::Paths::PersistentDataDir();
  const std::string scratch = testing_world::MakeTempDir("hopfill-check-save");
  engine::Paths::SetPersistentDataDir(scratch);
  std::string refusal;
  {
    // The inner block ends the loader, registry and engine before the setting is restored and the
    // scratch folder deleted, so nothing they do on destruction can reach the former save folder.
    engine::Engine engine;
    engine::TypeRegistry registry;
    hopfill::RegisterGameTypes(registry);
    engine::DataLoader loader(engine, registry, dir);
    // Loading stops at the first exception, so the result holds one refusal even if the folder has
    // several faults, and an asset fault hides one in the scene list. Only a DataFileError counts
    // as a refusal; another exception type leaves this function and fails the test.
    try {
      loader.LoadAllAssets();
      loader.InstallSceneList();
    } catch (const engine::DataFileError& e) {
      refusal = e.what();
    }
  }
  engine::Paths::SetPersistentDataDir(save);
  fs::remove_all(scratch);
  return refusal;
}

// Replaces the whole file, and has closed it by the time it returns.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

TEST_F(LevelCheck, EveryRefusalOfTheGameIsReportedWithItsFilePointerAndReason) {
  // Deliberately unfinished JSON: a case appends the third name and the closing brackets. The two
  // title entries take indices 0 and 1, so the name under test is at /scenes/2, the pointer
  // searched for below.
  const std::string list = R"({"scenes": ["scenes/title.json", "scenes/title.json", )";
  const auto listNaming = [&](const std::string& scene) {
    // The name and the list are captured by value because the function runs later, when the
    // temporary string passed as the argument is gone. Cases that must create a file first call
    // the returned function at once with a second pair of parentheses.
    return [this, list, scene] { WriteFile(dir + "/scenes.json", list + "\"" + scene + "\"]}"); };
  };
  struct Case {
    const char* what;
    // Run once per case, on a freshly restored folder, before the game and the checker see it.
    std::function<void()> make;
    bool atListEntry = false;  // a name the list gives that is no file: said at the list's entry
  } cases[] = {
      {"a scene list with an unknown key",
       [&] { WriteFile(dir + "/scenes.json", list + R"("scenes/good.json"], "scene": 1})"); }},
      {"a scene list that is no list", [&] { WriteFile(dir + "/scenes.json", R"({"scenes": 3})"); }},
      {"a scene list that is no JSON", [&] { WriteFile(dir + "/scenes.json", "{\"scenes\": ["); }},
      {"an empty scene list", [&] { WriteFile(dir + "/scenes.json", R"({"scenes": []})"); }},
      {"a scene list naming a path outside the data folder", listNaming("../outside.json")},
      {"a scene list naming a link out of the data folder",
       [&] {
         // The link's target is a copy of the clean level, so its place outside the data folder is
         // the only thing wrong with it. The loop below has already created the outside folder.
         fs::copy_file(dir + "/scenes/good.json", outside + "/good.json");
         fs::create_symlink(outside + "/good.json", dir + "/scenes/out.json");
         listNaming("scenes/out.json")();
       }},
      {"a scene list naming a template", listNaming("prefabs/tile.json")},
      {"a scene with a field its type lacks",
       [&] {
         std::ifstream in(dir + "/scenes/good.json");
         std::stringstream text;
         text << in.rdbuf();
         json doc = json::parse(text.str());
         // Indexing a JSON object with a key it lacks adds the key, so this inserts an unknown
         // field and leaves the real width alone.
         doc["objects"][1]["components"][1]["fields"]["widht"] = 4;
         WriteFile(dir + "/scenes/bad.json", doc.dump(2));
         listNaming("scenes/bad.json")();
       }},
      {"a scene whose map is no PNG", [&] { WriteFile(dir + "/levels/map.png", "not a png"); }},
      {"a scene whose template is broken",
       [&] { WriteFile(dir + "/prefabs/recorded_character.json", R"({"name": 3})"); }},
      {"an asset index that is garbage", [&] { WriteFile(dir + "/assets.json", "\x01\x02 not json"); }},
      {"an asset index of the wrong shape", [&] { WriteFile(dir + "/assets.json", R"({"assets": 7})"); }},
      {"an asset index naming a scene file",
       [&] { WriteFile(dir + "/assets.json", R"({"assets": ["scenes/good.json"]})"); }},
      {"an asset index naming a path outside the data folder",
       [&] { WriteFile(dir + "/assets.json", R"({"assets": ["/etc/hostname"]})"); }},
      {"a scene that is a folder",
       [&] {
         fs::create_directory(dir + "/scenes/folder.json");
         listNaming("scenes/folder.json")();
       },
       true},
      {"a scene that is a named pipe",
       [&] {
         // Nothing opens this pipe for writing, so a plain blocking open for reading would hang
         // the test. Both the loader and the checker have to look at the kind of file first.
         ASSERT_EQ(::mkfifo((dir + "/scenes/pipe.json").c_str(), 0644), 0);
         listNaming("scenes/pipe.json")();
       },
       true},
      {"a scene that is a socket",
       [&] {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un addr{};
         addr.sun_family = AF_UNIX;
         const std::string path = dir + "/scenes/socket.json";
         // sun_path is a small fixed array, so a long temporary path may not fit. The strict
         // comparison keeps one byte for the ending zero, which copy does not write; it comes from
         // the zeroed addr.
         ASSERT_LT(path.size(), sizeof addr.sun_path);
         path.copy(addr.sun_path, path.size());
         // bind is what creates the socket's entry in the folder, and closing the descriptor
         // leaves that entry behind for the list to name.
         ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
         ::close(fd);
         listNaming("scenes/socket.json")();
       },
       true},
      {"a scene that is a loop of links",
       [&] {
         // A link can be made before its target exists, and a relative target is resolved from the
         // link's own folder. The two links thus point at each other and opening either one fails.
         fs::create_symlink("loop_b.json", dir + "/scenes/loop_a.json");
         fs::create_symlink("loop_a.json", dir + "/scenes/loop_b.json");
         listNaming("scenes/loop_a.json")();
       },
       true},
  };
  // Taken before the first case runs. The cases replace maps, templates and the asset index, so
  // restoring single files would not be enough.
  const std::string pristine = testing_world::MakeTempDir("hopfill-check-pristine");
  fs::copy(dir, pristine, fs::copy_options::recursive);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Deleting and copying again also clears pipes, sockets and links left by the case before.
    // Links are removed themselves, not followed.
    fs::remove_all(dir);
    fs::remove_all(outside);
    fs::create_directories(outside);
    fs::copy(pristine, dir, fs::copy_options::recursive);
    c.make();
    const std::string refusal = GameRefusal(dir);
    // An empty refusal means that the case broke nothing the game minds, so there would be nothing
    // to compare.
    ASSERT_NE(refusal, "") << "the game takes this folder";
    const auto report = hopfill::CheckLevels(dir);
    const auto reports = [&](const hopfill::LevelProblem& p) {
      // Whole-line equality, so the file, the place and the reason must all read as the game gives
      // them.
      if (!c.atListEntry) return p.line == refusal;
      // "scenes/pipe.json: it is a named pipe, not a file" at the list's entry for the file.
      const std::size_t colon = refusal.find(": ");
      const std::string file = refusal.substr(0, colon);
      return p.line.rfind("scenes.json:1:", 0) == 0 &&
             p.line.find("(/scenes/2): the scene " + file + " cannot be used: " +
                         refusal.substr(colon + 2)) != std::string::npos;
    };
    // One matching line is enough, since the checker may go on to list further problems where the
    // game stops at its first.
    EXPECT_TRUE(std::any_of(report.problems.begin(), report.problems.end(), reports))
        << "the game says:\n" << refusal << "\nthe checker says:\n" << Lines(report);
  }
  fs::remove_all(pristine);
}

TEST_F(LevelCheck, CheckingTouchesNoSaveFileNorSetting) {
  // Both settings are read before the check and compared after it. The report itself is dropped,
  // as an earlier test covers the shipped data.
  const std::string save = engine::Paths::PersistentDataDir();
  const std::string config = engine::Paths::ConfigDir();
  (void)hopfill::CheckLevels(testing_world::SourceDir() + "/data");
  EXPECT_EQ(engine::Paths::PersistentDataDir(), save);
  EXPECT_EQ(engine::Paths::ConfigDir(), config);
}

}  // namespace
