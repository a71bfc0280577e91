// Scenario tests: the game's executable run as a player, QA or a test script would run it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/test_world.hpp"

#ifndef HOPFILL_EXE
#error "tests/app/CMakeLists.txt tells these tests where the game's executable is"
#endif

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Scenario : public ::testing::Test {
 protected:
  Scenario() : tmp(testing_world::MakeTempDir("hopfill-app")) {}
  ~Scenario() override { fs::remove_all(tmp); }

  // Runs the game with `args` and private save and config folders.
  RunResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), {HOPFILL_EXE, "--save-dir", tmp + "/save", "--config-dir", tmp + "/config"});
    const std::string out = tmp + "/stdout", err = tmp + "/stderr";
    const pid_t pid = fork();
    if (pid == 0) {
      if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(127);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    RunResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = ReadAll(out);
    r.err = ReadAll(err);
    return r;
  }

  static std::string Data() { return testing_world::TestData("app/data"); }

  std::string tmp;
};

TEST_F(Scenario, AScriptedRunAndItsRecordedReplayEndInTheSameDump) {
  // The shipped game, from its first game scene, with moves and touches.
  const std::string data = testing_world::SourceDir() + "/data";
  const RunResult first = Run({"--headless", "--data", data, "--scene-index", "2", "--frames", "120",
                               "--seed", "7", "--input", testing_world::TestData("app/moves.json"),
                               "--record", tmp + "/rec.json", "--dump", tmp + "/first.json"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  // The recording says where the run ended, so the replay needs no --frames.
  const RunResult replay = Run({"--headless", "--data", data, "--scene-index", "2", "--seed", "7",
                                "--input", tmp + "/rec.json", "--dump", tmp + "/replay.json"});
  ASSERT_EQ(replay.exitCode, 0) << replay.err;
  const json a = json::parse(ReadAll(tmp + "/first.json"));
  const json b = json::parse(ReadAll(tmp + "/replay.json"));
  EXPECT_EQ(a["frame"], 120);
  EXPECT_EQ(a["scene"]["index"], 2);
  EXPECT_FALSE(a["objects"].empty());
  EXPECT_EQ(a, b) << "a replay must end exactly where the recorded run did";

  // And the input mattered: the same run without it ends elsewhere (the player slides on W, A,
  // S, D), so the equality above is not that of two idle runs.
  const RunResult idle = Run({"--headless", "--data", data, "--scene-index", "2", "--frames", "120",
                              "--seed", "7", "--dump", tmp + "/idle.json"});
  ASSERT_EQ(idle.exitCode, 0) << idle.err;
  EXPECT_NE(json::parse(ReadAll(tmp + "/idle.json"))["objects"], a["objects"]);
}

TEST_F(Scenario, ARecordingReplaysWithTheTimeStepsOfItsFrames) {
  // Frames of their own length, as a window gives them: a script with steps plays with them,
  // and its recording carries them on, so the replay needs neither --dt nor --frames.
  const std::string data = testing_world::SourceDir() + "/data";
  std::ofstream(tmp + "/steps.json") << R"({"version": 1, "dt": 0.02, "end_frame": 90, "frames": [
      {"frame": 2, "keys_down": ["d"]}, {"frame": 3, "dt": 0.1}, {"frame": 7, "dt": 0.0071},
      {"frame": 30, "keys_up": ["d"], "keys_down": ["w"], "dt": 0.05}]})";
  const RunResult first = Run({"--headless", "--data", data, "--scene-index", "2", "--seed", "3",
                               "--input", tmp + "/steps.json", "--record", tmp + "/rec.json",
                               "--dump", tmp + "/first.json"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const json a = json::parse(ReadAll(tmp + "/first.json"));
  EXPECT_NEAR(a["time"].get<double>(), 0.02 * 87 + 0.1 + 0.0071 + 0.05, 1e-9);
  // A different --dt does not change a replay whose script has its own steps.
  const RunResult replay = Run({"--headless", "--data", data, "--scene-index", "2", "--seed", "3",
                                "--dt", "0.5", "--input", tmp + "/rec.json", "--dump",
                                tmp + "/replay.json"});
  ASSERT_EQ(replay.exitCode, 0) << replay.err;
  EXPECT_EQ(json::parse(ReadAll(tmp + "/replay.json")), a);

  // A headless run at its own --dt replays to the same state without being told the step.
  const RunResult coarse = Run({"--headless", "--data", data, "--scene-index", "2", "--frames", "60",
                                "--dt", "0.05", "--input", testing_world::TestData("app/moves.json"),
                                "--record", tmp + "/coarse.json", "--dump", tmp + "/coarse-run.json"});
  ASSERT_EQ(coarse.exitCode, 0) << coarse.err;
  const RunResult coarseReplay = Run({"--headless", "--data", data, "--scene-index", "2", "--input",
                                      tmp + "/coarse.json", "--dump", tmp + "/coarse-replay.json"});
  ASSERT_EQ(coarseReplay.exitCode, 0) << coarseReplay.err;
  EXPECT_EQ(json::parse(ReadAll(tmp + "/coarse-replay.json")),
            json::parse(ReadAll(tmp + "/coarse-run.json")));
}

TEST_F(Scenario, TheDumpDescribesTheSceneTheSettingsAndTheObjects) {
  const RunResult r = Run({"--headless", "--data", Data(), "--scene-index", "1", "--frames", "5",
                           "--level", "4", "--dump", tmp + "/d.json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const json d = json::parse(ReadAll(tmp + "/d.json"));
  EXPECT_EQ(d["frame"], 5);
  EXPECT_NEAR(d["time"].get<double>(), 5.0 / 60.0, 1e-6);
  EXPECT_EQ(d["scene"], (json{{"index", 1}, {"name", "Two"}, {"count", 3}}));
  EXPECT_EQ(d["settings"]["CurrentLevel"], "4");
  ASSERT_EQ(d["objects"].size(), 3u);
  EXPECT_EQ(d["objects"][2]["path"], "Box/Lid");
  EXPECT_EQ(d["objects"][2]["position"], json::parse("[0.0, 1.0, 0.0]"));
  EXPECT_EQ(d["objects"][2]["components"][0]["type"], "Renderer");
  EXPECT_EQ(d["objects"][2]["components"][0]["fields"]["mesh"], "cube");
  EXPECT_TRUE(d["log"].is_array());
  EXPECT_TRUE(d["assets"].is_array());
}

TEST_F(Scenario, DumpEveryWritesOneLinePerIntervalAndTheLastFrame) {
  const RunResult r = Run({"--headless", "--data", Data(), "--frames", "25", "--dump-every", "10",
                           "--dump", tmp + "/lines.jsonl"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::istringstream lines(ReadAll(tmp + "/lines.jsonl"));
  std::vector<int> frames;
  for (std::string line; std::getline(lines, line);) frames.push_back(json::parse(line)["frame"]);
  EXPECT_EQ(frames, (std::vector<int>{10, 20, 25}));
}

TEST_F(Scenario, OneSceneFilePlaysAloneAndSecondsOfGameTimeStopTheRun) {
  const RunResult r = Run({"--headless", "--data", Data(), "--scene", Data() + "/scenes/three.json",
                           "--seconds", "0.5", "--dt", "0.1", "--dump", tmp + "/d.json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const json d = json::parse(ReadAll(tmp + "/d.json"));
  EXPECT_EQ(d["scene"]["index"], -1);
  EXPECT_EQ(d["scene"]["name"], "Three");
  EXPECT_EQ(d["frame"], 5);
}

TEST_F(Scenario, HelpListsEveryFlag) {
  const RunResult r = Run({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  for (const char* flag : {"--headless", "--frames", "--seconds", "--dt", "--input", "--record",
                           "--dump", "--dump-every", "--level", "--scene-index", "--scene", "--data",
                           "--save-dir", "--config-dir", "--log", "--seed"}) {
    EXPECT_NE(r.out.find(flag), std::string::npos) << flag;
  }
}

struct BadRun {
  std::vector<std::string> args;
  int exitCode;
  std::string message;  // a part of standard error
};

TEST_F(Scenario, BadUsageAndBadDataExitWithTheirStatusAndMessage) {
  const std::string data = Data();
  const std::string broken = tmp + "/broken";
  fs::copy(data, broken, fs::copy_options::recursive);
  std::ofstream(broken + "/scenes/two.json", std::ios::trunc)
      << "{\"objects\": [{\"name\": \"Box\",\n  \"components\": [{\"type\": \"Camera\", \"fields\": "
         "{\"fieldOfView\": \"wide\"}}]}]}";
  const std::string badPhrase = tmp + "/bad-phrase";
  fs::copy(data, badPhrase, fs::copy_options::recursive);
  std::ofstream(badPhrase + "/save/passphrase.json", std::ios::trunc)
      << "{\"savePassPhrase\": \"too short\"}";
  const BadRun cases[] = {
      {{"--bogus"}, 2, "--bogus"},
      {{"--headless", "--frames", "-1"}, 2, "--frames"},
      {{"--headless", "--frames", "ten"}, 2,
       "hopfill: --frames must be a whole number of frames, 0 or more (not \"ten\")\n"},
      {{"--headless", "--frames", "1", "--dt", "0"}, 2,
       "hopfill: --dt must be a number of seconds above 0 (not \"0\")\n"},
      {{"--headless", "--frames", "1", "--dt", "nan"}, 2, "--dt must be a number of seconds"},
      {{"--headless", "--seconds", "1e999"}, 2, "--seconds must be a number of seconds"},
      {{"--headless", "--frames", "--dump", "d.json"}, 2, "hopfill: --frames needs a value\n"},
      {{"--headless", "--frames", "1", "--dump"}, 2, "hopfill: --dump needs a value\n"},
      {{"--headless", "--frames", "1", "--screenshot", "a.png"}, 2,
       "hopfill: --screenshot needs a window: it cannot be used with --headless\n"},
      {{"--headless"}, 2, "--headless needs --frames, --seconds or --input"},
      {{"--headless", "--frames", "1", "--scene", "x.json", "--scene-index", "1"}, 2, "excludes"},
      {{"--headless", "--frames", "1", "--dump-every", "5"}, 2, "--dump-every needs --dump"},
      {{"--headless", "--frames", "1", "--data", data, "--scene-index", "9"}, 2,
       "--scene-index 9 is outside the scene list (3 scenes)"},
      {{"--headless", "--frames", "1", "--data", tmp + "/nowhere"}, 2, "does not exist"},
      {{"--headless", "--data", data, "--input", tmp + "/none.json"}, 2, "does not exist"},
      {{"--headless", "--frames", "1", "--data", data, "--scene", "/etc/hostname"}, 2,
       "is not a file inside the data folder"},
      {{"--headless", "--frames", "1", "--data", broken}, 3,
       "hopfill: scenes/two.json:2:48 (/objects/0/components/0/fields/fieldOfView): \"wide\" is "
       "not a number"},
      {{"--headless", "--data", data, "--input", testing_world::TestData("app/broken_moves.json")}, 3,
       "unknown key \"ww\""},
      {{"--headless", "--frames", "1", "--data", badPhrase}, 3,
       "it must have exactly 44 printable ASCII characters"},
  };
  for (const BadRun& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    const RunResult r = Run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << shown << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << shown << "\n" << r.err;
    EXPECT_LT(r.err.size(), 300u) << shown << ": a usage error is a short message\n" << r.err;
    EXPECT_FALSE(fs::exists(tmp + "/save/hopfill")) << shown;
  }
}

}  // namespace
