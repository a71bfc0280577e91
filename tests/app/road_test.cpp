// The road of one run, played on the shipped game as a player would: logo, loading, level 1 won by
// its two slides, the won panel's next button, level 2, its retry button, level 2 again. The
// presses land on the buttons where the game lays them out, read from the game's own state dump.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "tests/app/run_game.hpp"
#include "tests/common/test_world.hpp"

#ifndef HOPFILL_EXE
#error "tests/app/CMakeLists.txt tells these tests where the game's executable is"
#endif

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kPanel = "GameCanvas/InGameCanvas/NonRestricted/LevelEndPanel";

class Road : public ::testing::Test {
 protected:
  Road() : tmp(testing_world::MakeTempDir("hopfill-road")) {}
  ~Road() override { fs::remove_all(tmp); }

  // Runs the game headless on `data` (the shipped data folder by default) with private save and
  // config folders; the exit status.
  int Run(std::vector<std::string> args, std::string data = testing_world::SourceDir() + "/data") {
    args.insert(args.begin(), {HOPFILL_EXE, "--headless", "--no-watch", "--data", data,
                               "--save-dir", tmp + "/save", "--config-dir", tmp + "/config"});
    const app_test::RunResult r = app_test::Run(std::move(args), tmp);
    lastErr = r.err;
    return r.exitCode;
  }

  std::string tmp;
  std::string lastErr;
};

const json* FindObject(const json& dump, const std::string& path) {
  for (const json& o : dump["objects"]) {
    if (o["path"] == path) return &o;
  }
  return nullptr;
}

const json* FindComponent(const json& object, const std::string& type) {
  for (const json& c : object["components"]) {
    if (c["type"] == type) return &c["fields"];
  }
  return nullptr;
}

engine::Vec2 V2(const json& j) { return {j[0].get<float>(), j[1].get<float>()}; }

// The screen rectangle of the element at `path`, laid out as the engine lays out the dumped
// hierarchy: the canvas at its root covers the screen, every RectTransform below places its child.
engine::UiRect ScreenRect(const json& dump, const std::string& path, int width, int height) {
  engine::UiLayout layout;
  std::string at;
  std::stringstream names(path);
  for (std::string name; std::getline(names, name, '/');) {
    at += (at.empty() ? "" : "/") + name;
    const json* o = FindObject(dump, at);
    if (!o) {
      ADD_FAILURE() << "the dump has no object " << at;
      return {};
    }
    if (const json* c = FindComponent(*o, "Canvas")) {
      engine::Canvas canvas;
      canvas.referenceResolution = V2((*c)["referenceResolution"]);
      canvas.matchWidthOrHeight = (*c)["matchWidthOrHeight"].get<float>();
      canvas.scaleWithScreenSize = (*c)["scaleWithScreenSize"].get<bool>();
      layout = engine::CanvasLayout(canvas, width, height);
    } else if (const json* r = FindComponent(*o, "RectTransform")) {
      engine::RectTransform rect;
      rect.SetAnchorMin(V2((*r)["anchorMin"]));
      rect.SetAnchorMax(V2((*r)["anchorMax"]));
      rect.SetAnchoredPosition(V2((*r)["anchoredPosition"]));
      rect.SetSizeDelta(V2((*r)["sizeDelta"]));
      rect.SetPivot(V2((*r)["pivot"]));
      layout = engine::ChildLayout(rect, layout);
    }
  }
  return layout.Screen();
}

json At(const engine::UiRect& r) {
  const engine::Vec2 c = (r.min + r.max) * 0.5f;
  return json::array({c.x, c.y});
}

std::string TextAt(const json& dump, const std::string& path) {
  const json* o = FindObject(dump, path);
  if (!o) return "(no object " + path + ")";
  const json* t = FindComponent(*o, "Text");
  return t ? (*t)["text"].get<std::string>() : "(no text)";
}

TEST_F(Road, LogoLoadingLevelOneNextLevelTwoRetryLevelTwoAgain) {
  // Where the game draws its buttons: the dump of a first run that has reached level 1.
  ASSERT_EQ(Run({"--frames", "130", "--dump", tmp + "/level1.json"}), 0) << lastErr;
  const json level1 = json::parse(app_test::ReadFile(tmp + "/level1.json"));
  ASSERT_EQ(level1["scene"]["index"], 2);
  // A phone held upright and turned on its side: the buttons are where the game draws them on
  // each screen.
  struct Screen {
    int width, height;
  };
  for (const Screen screen : {Screen{1080, 1920}, Screen{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(screen.width) + " x " + std::to_string(screen.height));
    const engine::UiRect next =
        ScreenRect(level1, kPanel + "/NextButton", screen.width, screen.height);
    const engine::UiRect retry =
        ScreenRect(level1, kPanel + "/RetryButton", screen.width, screen.height);
    ASSERT_GT(next.Size().x, 0.0f);
    ASSERT_GT(retry.Size().x, 0.0f);
    // The first press may land anywhere; the middle of the screen is on no button.
    const json anywhere = json::array({screen.width / 2, screen.height / 2});

    // Level 1 from frame 113 (1 s of logo, 0.5 s and the background load of the loading scene,
    // which builds the level's objects a few a frame); its time stands until the first press.
    // Every press is a finger on the screen, as on a phone: the first touch is the primary
    // pointer, so it starts the level as it presses the panel's buttons.
    const auto finger = [](int frame, const json& at, const char* phase) {
      json t = {{"id", 0}, {"phase", phase}, {"position", at}};
      return json{{"frame", frame}, {"touches", json::array({t})}};
    };
    const auto touch = [&](int frame, const json& at) {
      return json::array({finger(frame, at, "began"), finger(frame + 2, at, "ended")});
    };
    const auto key = [](int frame, const char* k) {
      return json::array({json{{"frame", frame}, {"keys_down", {k}}},
                          json{{"frame", frame + 1}, {"keys_up", {k}}}});
    };
    // Level 1 is won by D then W at frame 161; the won panel comes 1 s later and offers Next
    // 1.5 s after that, by frame 311.
    json frames = json::array();
    for (const json& part :
         {touch(130, anywhere), key(140, "d"), key(160, "w"), touch(330, At(next)),
          touch(350, anywhere), touch(370, At(retry)), touch(390, anywhere)}) {
      for (const json& f : part) frames.push_back(f);
    }
    std::ofstream(tmp + "/road.json") << json{
        {"version", 1},
        {"screen", {screen.width, screen.height}},
        {"end_frame", 410},
        {"frames", frames}}.dump(1);
    fs::remove_all(tmp + "/config");  // a fresh stored level for each screen
    ASSERT_EQ(Run({"--input", tmp + "/road.json", "--dump", tmp + "/road-dump.json"}), 0)
        << lastErr;
    const json d = json::parse(app_test::ReadFile(tmp + "/road-dump.json"));

    EXPECT_EQ(d["scene"]["index"], 3);
    EXPECT_EQ(d["scene"]["name"], "Level02");
    EXPECT_EQ(d["settings"]["CurrentLevel"], "2");
    std::vector<std::string> analytics;
    for (const json& line : d["log"]) {
      const std::string text = line["text"];
      if (text.rfind("Event Debug Level ", 0) == 0) analytics.push_back(text);
      EXPECT_NE(line["level"], "error") << text;
    }
    EXPECT_EQ(analytics,
              (std::vector<std::string>{
                  "Event Debug Level Start Level_001", "Event Debug Level Win Level_001",
                  "Event Debug Level Start Level_002", "Event Debug Level Fail Level_002",
                  "Event Debug Level Start Level_002"}));
    // The labels of the level being played, and the pre-game screen the last press hid.
    EXPECT_EQ(TextAt(d, "GameCanvas/InGameCanvas/Restricted/Level/LevelBadge/LevelNumber"), "#2");
    // The level is shown once: no second label that could contradict the badge.
    EXPECT_EQ(
        (*FindObject(d, "GameCanvas/InGameCanvas/Restricted/InGame/InGameProgress"))["active"],
        false);
    const json* preGame = FindObject(d, "GameCanvas/InGameCanvas/Restricted/PreGame");
    ASSERT_NE(preGame, nullptr);
    EXPECT_EQ((*preGame)["active"], false);
    // Only the in-game canvas of the interface is shown in a game scene.
    EXPECT_EQ((*FindObject(d, "GameCanvas/LogoCanvas"))["active"], false);
    EXPECT_EQ((*FindObject(d, "GameCanvas/LoadingCanvas"))["active"], false);
    EXPECT_EQ((*FindObject(d, "GameCanvas/InGameCanvas"))["active"], true);
  }
}

TEST_F(Road, AnInterfaceTemplateMissingAnElementStopsTheGameAtLoadWithThePath) {
  const std::string data = tmp + "/data";
  fs::copy(testing_world::SourceDir() + "/data", data, fs::copy_options::recursive);
  json ui = json::parse(app_test::ReadFile(data + "/prefabs/game_ui.json"));
  // The in-game canvas's restricted part's end-of-game group's win group loses its button.
  ui["children"][2]["children"][1]["children"][2]["children"][0].erase("children");
  std::ofstream(data + "/prefabs/game_ui.json", std::ios::trunc) << ui.dump(2);
  EXPECT_EQ(Run({"--frames", "1"}, data), 3);
  EXPECT_NE(lastErr.find("prefabs/game_ui.json:"), std::string::npos) << lastErr;
  EXPECT_NE(lastErr.find("the UI manager's path 2/1/2/0/0 (nexLevelButton) leads to no element"),
            std::string::npos)
      << lastErr;
}

}  // namespace
