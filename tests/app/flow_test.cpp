// The player's flow through the shipped game, headless: game time stands until the first press,
// the level reached outlives the run (even one that is killed), a save that fails is said once,
// and a scene file played alone is played again on Retry and after a win.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/run_game.hpp"
#include "tests/common/test_world.hpp"

#ifndef HOPFILL_EXE
#error "tests/app/CMakeLists.txt tells these tests where the game's executable is"
#endif

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Where the shipped interface lays out the level-end panel's buttons on the scripts' default
// 1080 x 1920 screen (canvas scale 1): Retry at the bottom left, Next at the bottom right.
const json kRetryAt = json::array({280, 170});
const json kNextAt = json::array({800, 170});
const json kMiddle = json::array({540, 960});

json Tap(int frame, const json& at) {
  return json{{"frame", frame},
              {"mouse", {{"position", at}, {"down", json::array({0})}, {"up", json::array({0})}}}};
}

json Key(int frame, const char* key) {
  return json{{"frame", frame}, {"keys_down", json::array({key})}, {"keys_up", json::array({key})}};
}

// Level 1 won by its two slides: the result comes 1 s after the win (frame 31) and offers Next
// 1.5 s later, so Next is tapped at frame 200.
json WinLevelOne(int endFrame, bool tapNext) {
  json frames = json::array({Tap(1, kMiddle), Key(10, "d"), Key(30, "w")});
  if (tapNext) frames.push_back(Tap(200, kNextAt));
  return json{{"version", 1}, {"end_frame", endFrame}, {"frames", frames}};
}

const json* ComponentOf(const json& dump, const std::string& type) {
  for (const json& o : dump["objects"]) {
    for (const json& c : o["components"]) {
      if (c["type"] == type) return &c["fields"];
    }
  }
  return nullptr;
}

class PlayerFlow : public ::testing::Test {
 protected:
  PlayerFlow() : tmp(testing_world::MakeTempDir("hopfill-flow")) {}
  ~PlayerFlow() override { fs::remove_all(tmp); }

  std::vector<std::string> Args(std::vector<std::string> more, const std::string& config) const {
    std::vector<std::string> args = {HOPFILL_EXE,  "--headless",  "--no-watch",   "--data", Data(),
                                     "--save-dir", tmp + "/save", "--config-dir", config};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  app_test::RunResult Play(std::vector<std::string> more, std::string config = "") {
    return app_test::Run(Args(std::move(more), config.empty() ? tmp + "/config" : config), tmp);
  }

  std::string Script(const std::string& name, const json& script) const {
    const std::string path = tmp + "/" + name + ".json";
    std::ofstream(path) << script.dump(1);
    return path;
  }

  static std::string Data() { return testing_world::SourceDir() + "/data"; }
  static std::string LevelOne() { return Data() + "/scenes/game01.json"; }

  std::string tmp;
};

TEST_F(PlayerFlow, GameTimeStandsFrameByFrameUntilTheFirstPress) {
  // A tap at frame 40; every frame's dump before it shows the same characters at the same place.
  const std::string script = Script(
      "late", json{{"version", 1}, {"end_frame", 70}, {"frames", json::array({Tap(40, kMiddle)})}});
  const std::string dump = tmp + "/frames.json";
  const app_test::RunResult r =
      Play({"--scene", LevelOne(), "--input", script, "--dump-every", "1", "--dump", dump});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::ifstream in(dump);
  std::vector<json> frames;
  for (std::string line; std::getline(in, line);) frames.push_back(json::parse(line));
  ASSERT_EQ(frames.size(), 70u);
  const auto blue = [](const json& d) {
    for (const json& o : d["objects"]) {
      if (o["path"] == "Blue") return o["position"];
    }
    return json();
  };
  ASSERT_FALSE(blue(frames[0]).is_null());
  for (int f = 1; f <= 40; ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    const json& d = frames[static_cast<std::size_t>(f - 1)];
    EXPECT_EQ(blue(d), blue(frames[0]));
    // The tap's own frame already counted no time when it began.
    EXPECT_EQ(d["time"].get<double>(), 0.0);
  }
  EXPECT_NE(blue(frames.back()), blue(frames[0])) << "the character walks once started";
  EXPECT_GT(frames.back()["time"].get<double>(), 0.4);
}

TEST_F(PlayerFlow, TheLevelReachedOutlivesTheRunEvenAKilledOne) {
  // A run killed (no quit, no saves at the end) after Next: the change was written at once.
  const std::string script = Script("win", WinLevelOne(100000, true));
  const std::string settings = tmp + "/config/settings.json";
  const pid_t pid = fork();
  if (pid == 0) {
    const std::string out = tmp + "/killed.out";
    if (!freopen(out.c_str(), "w", stdout) || !freopen(out.c_str(), "w", stderr)) _exit(127);
    std::vector<std::string> args =
        Args({"--scene-index", "2", "--input", script, "--dt", "0.0166666667"}, tmp + "/config");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  bool stored = false;
  for (int i = 0; i < 600 && !stored; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stored = app_test::ReadFile(settings).find("\"CurrentLevel\": 2") != std::string::npos;
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(stored) << app_test::ReadFile(tmp + "/killed.out");

  // The next start, from the logo, opens the level reached.
  const app_test::RunResult next = Play({"--frames", "130", "--dump", tmp + "/restart.json"});
  ASSERT_EQ(next.exitCode, 0) << next.err;
  const json d = json::parse(app_test::ReadFile(tmp + "/restart.json"));
  EXPECT_EQ(d["scene"]["name"], "Level02");
  EXPECT_EQ(d["settings"]["CurrentLevel"], "2");
}

TEST_F(PlayerFlow, ASettingsFileThatCannotBeWrittenIsSaidOnceAndTheGameGoesOn) {
  // The config folder is a file: the level reached cannot be kept, and the player hears of it
  // once, however often it changes, while the game plays on into level 2.
  std::ofstream(tmp + "/not-a-folder") << "in the way";
  const std::string script = Script("win", WinLevelOne(240, true));
  const app_test::RunResult r = Play(
      {"--scene-index", "2", "--input", script, "--dump", tmp + "/d.json"}, tmp + "/not-a-folder");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::size_t lines = 0;
  for (std::size_t at = r.err.find("Cannot save settings"); at != std::string::npos;
       at = r.err.find("Cannot save settings", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 1u) << r.err;
  const json d = json::parse(app_test::ReadFile(tmp + "/d.json"));
  EXPECT_EQ(d["scene"]["name"], "Level02");
}

TEST_F(PlayerFlow, ASceneFilePlayedAloneIsPlayedAgainOnRetryAndAfterAWin) {
  struct Case {
    const char* name;
    json script;
    const char* state;  // the goal's decision in the scene played last
    const char* storedLevel;
    int starts;  // level start lines: the scene was played this many times
  };
  const Case cases[] = {
      {"retry",
       json{{"version", 1},
            {"end_frame", 60},
            {"frames", json::array({Tap(1, kMiddle), Tap(20, kRetryAt)})}},
       "playing", nullptr, 2},
      {"won", WinLevelOne(240, true), "playing", "2", 2},
      {"won, no tap", WinLevelOne(240, false), "won", nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(tmp + "/config");
    const app_test::RunResult r = Play(
        {"--scene", LevelOne(), "--input", Script("alone", c.script), "--dump", tmp + "/d.json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json d = json::parse(app_test::ReadFile(tmp + "/d.json"));
    EXPECT_EQ(d["scene"]["index"], -1);
    EXPECT_EQ(d["scene"]["name"], "Level01");
    ASSERT_NE(ComponentOf(d, "LevelGoal"), nullptr);
    EXPECT_EQ((*ComponentOf(d, "LevelGoal"))["state"], c.state);
    if (std::string(c.state) == "won") {
      // 7 s after the win: the won panel is up, waiting for the tap that nothing gives.
      EXPECT_EQ((*ComponentOf(d, "LevelResultPanel"))["shown"], "won");
      EXPECT_EQ((*ComponentOf(d, "LevelResultPanel"))["waitingForTap"], true);
    }
    if (c.storedLevel) {
      EXPECT_EQ(d["settings"]["CurrentLevel"], c.storedLevel);
    } else {
      EXPECT_FALSE(d["settings"].contains("CurrentLevel"));
    }
    int starts = 0;
    for (const json& line : d["log"]) {
      starts += line["text"] == "Event Debug Level Start Level_001" ||
                line["text"] == "Event Debug Level Start Level_002";
      EXPECT_NE(line["level"], "error") << line["text"];
    }
    EXPECT_EQ(starts, c.starts);
  }
}

}  // namespace
