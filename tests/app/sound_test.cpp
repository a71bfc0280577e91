// The game as heard: a window's run plays through SDL's disk audio driver, which writes every
// mixed sample to a file at the pace of real time; a headless run opens no device at all; the
// on-screen switches answer a phone's touches and are stored for the next run.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/run_game.hpp"
#include "tests/common/test_world.hpp"

#ifndef HOPFILL_EXE
#error "tests/app/CMakeLists.txt tells these tests where the game's executable is"
#endif

namespace {

namespace fs = std::filesystem;

// The first slide of level 1's solution, moved to frame kSlide; the run ends kAfter frames later.
constexpr int kSlide = 90;
constexpr int kAfter = 40;

std::string SlideScript(const std::string& tmp) {
  const auto solution = nlohmann::json::parse(
      app_test::ReadFile(testing_world::SourceDir() + "/data/levels/level01/solution.json"));
  std::string key;
  for (const auto& f : solution.at("frames")) {
    if (f.contains("keys_down")) {
      key = f["keys_down"].at(0).get<std::string>();
      break;
    }
  }
  EXPECT_FALSE(key.empty()) << "level 1's solution slides nowhere";
  const nlohmann::json script = {
      {"version", 1},
      {"end_frame", kSlide + kAfter},
      {"frames",
       {{{"frame", kSlide}, {"keys_down", {key}}}, {{"frame", kSlide + 3}, {"keys_up", {key}}}}}};
  const std::string path = tmp + "/slide.json";
  std::ofstream(path) << script.dump();
  return path;
}

std::vector<std::string> GameArgs(const std::string& tmp, const std::string& script) {
  return {HOPFILL_EXE,   "--data",     testing_world::SourceDir() + "/data",
          "--scene-index", "2",        "--input",
          script,        "--save-dir", tmp + "/save",
          "--config-dir", tmp + "/config"};
}

TEST(Sound, AWindowsRunIsSilentBeforeTheFirstSlideAndHeardDuringIt) {
  const std::string tmp = testing_world::MakeTempDir("hopfill-sound");
  // Music off, so that only the effects are heard; the effects on, as they are when never set.
  fs::create_directories(tmp + "/config");
  std::ofstream(tmp + "/config/settings.json") << R"({"Music": 0})";
  const std::string samples = tmp + "/samples.raw";
  std::vector<std::string> args = GameArgs(tmp, SlideScript(tmp));
  args.insert(args.end(), {"--window-size", "96x160"});
  // Mesa's driver keeps memory to the end of a windowed run (docs/rendering.md).
  const app_test::RunResult r =
      app_test::Run(args, tmp, "",
                    {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=disk",
                     "SDL_DISKAUDIOFILE=" + samples, "ASAN_OPTIONS=detect_leaks=0"});
  if (r.exitCode == 1 && r.err.find("hopfill: ") != std::string::npos) {
    GTEST_SKIP() << "No window can be opened here: " << r.err;
  }
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string bytes = app_test::ReadFile(samples);
  ASSERT_GT(bytes.size(), 1000u) << "the device wrote next to nothing";

  // The file runs at the pace of the frames, give or take the device's start and the machine's
  // load, so the slide is somewhere near kSlide / (kSlide + kAfter) of the way. Silence (zero
  // bytes, whatever the sample format) is asked for only over the first 40% of the time before
  // it, and sound over the rest.
  const std::size_t quietEnd = bytes.size() * 4 * kSlide / (10 * (kSlide + kAfter));
  const auto nonZero = [](char b) { return b != 0; };
  const auto firstSound = std::find_if(bytes.begin(), bytes.end(), nonZero);
  ASSERT_NE(firstSound, bytes.end()) << "nothing was heard at all";
  EXPECT_GE(static_cast<std::size_t>(firstSound - bytes.begin()), quietEnd)
      << "sound before the first slide, at byte " << firstSound - bytes.begin() << " of "
      << bytes.size();
  const auto loud = std::count_if(bytes.begin() + static_cast<std::ptrdiff_t>(quietEnd),
                                  bytes.end(), nonZero);
  EXPECT_GT(loud, 2000) << "the slide and its stop were barely heard";
  fs::remove_all(tmp);
}

TEST(Sound, AHeadlessRunOpensNoAudioDevice) {
  const std::string tmp = testing_world::MakeTempDir("hopfill-sound");
  const std::string samples = tmp + "/samples.raw";
  std::vector<std::string> args = GameArgs(tmp, SlideScript(tmp));
  args.insert(args.begin() + 1, "--headless");
  const app_test::RunResult r = app_test::Run(
      args, tmp, "", {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + samples});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(fs::exists(samples));
  fs::remove_all(tmp);
}

// A phone held upright, 360 x 640 points: the sound switch sits under Restart at the top left,
// the music switch under the coins at the top right (input y grows upwards).
std::string TapSwitchesScript(const std::string& tmp) {
  const nlohmann::json script = {
      {"version", 1},
      {"screen", {360, 640}},
      {"end_frame", 20},
      {"frames",
       {{{"frame", 5}, {"mouse", {{"position", {53, 555}}, {"down", {0}}}}},
        {{"frame", 6}, {"mouse", {{"up", {0}}}}},
        {{"frame", 10}, {"mouse", {{"position", {307, 555}}, {"down", {0}}}}},
        {{"frame", 11}, {"mouse", {{"up", {0}}}}}}}};
  const std::string path = tmp + "/taps.json";
  std::ofstream(path) << script.dump();
  return path;
}

std::string LabelOf(const nlohmann::json& dump, const std::string& name) {
  const std::string path = "GameCanvas/InGameCanvas/SoundSwitches/" + name + "/Label";
  for (const auto& o : dump.at("objects")) {
    if (o.at("path") != path) continue;
    for (const auto& c : o.at("components")) {
      if (c.at("type") == "Text") return c.at("fields").at("text").get<std::string>();
    }
  }
  return "(no " + path + ")";
}

TEST(Sound, TheSwitchesWorkByTouchOnAPhoneAndTheNextRunKeepsThem) {
  const std::string tmp = testing_world::MakeTempDir("hopfill-sound");
  std::vector<std::string> args = GameArgs(tmp, TapSwitchesScript(tmp));
  args.insert(args.begin() + 1, "--headless");
  args.insert(args.end(), {"--dump", tmp + "/dump.json"});
  for (const char* state : {"off", "on"}) {
    SCOPED_TRACE(state);
    const app_test::RunResult r = app_test::Run(args, tmp);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto dump = nlohmann::json::parse(app_test::ReadFile(tmp + "/dump.json"));
    const std::string stored = std::string(state) == "off" ? "0" : "1";
    EXPECT_EQ(dump.at("settings").value("Sound", ""), stored);
    EXPECT_EQ(dump.at("settings").value("Music", ""), stored);
    EXPECT_EQ(LabelOf(dump, "SoundSwitch"), std::string("Sound ") + state);
    EXPECT_EQ(LabelOf(dump, "MusicSwitch"), std::string("Music ") + state);
  }
  fs::remove_all(tmp);
}

}  // namespace
