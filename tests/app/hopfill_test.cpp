// Scenario tests: the game's executable run as a player, QA or a test script would run it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/scenario.hpp"
#include "tests/common/test_world.hpp"

namespace {

using scenario::ReadAll;
using scenario::RunResult;
using scenario::Scenario;
namespace fs = std::filesystem;
using nlohmann::json;

TEST_F(Scenario, AScriptedRunAndItsRecordedReplayEndInTheSameDump) {
  // The shipped game, from its first game scene, with moves and touches.
  const std::string data = testing_world::SourceDir() + "/data";
  // One run writes both the recording and the dump, so the replay below is held against the very
  // run it was recorded from.
  const RunResult first = Run({"--headless", "--data", data, "--scene-index", "2", "--frames", "120",
                               "--seed", "7", "--input", testing_world::TestData("app/moves.json"),
                               "--record", tmp + "/rec.json", "--dump", tmp + "/first.json"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  // The recording says where the run ended, so the replay needs no --frames. It starts from the
  // saves the run started from (the run's win kept a best result).
  const RunResult replay = Run({"--headless", "--data", data, "--scene-index", "2", "--seed", "7",
                                "--input", tmp + "/rec.json", "--dump", tmp + "/replay.json"},
                               tmp + "/replay-save");
  ASSERT_EQ(replay.exitCode, 0) << replay.err;
  const json a = json::parse(ReadAll(tmp + "/first.json"));
  const json b = json::parse(ReadAll(tmp + "/replay.json"));
  // These three checks keep the comparison below from passing on two dumps that are equal but
  // empty, stopped early or of another scene.
  EXPECT_EQ(a["frame"], 120);
  EXPECT_EQ(a["scene"]["index"], 2);
  EXPECT_FALSE(a["objects"].empty());
  // The whole documents are compared, so the time, settings and log must agree as well as the
  // objects.
  EXPECT_EQ(a, b) << "a replay must end exactly where the recorded run did";

  // And the input mattered: the same run without it ends elsewhere (the player slides on W, A,
  // S, D), so the equality above is not that of two idle runs.
  const RunResult idle = Run({"--headless", "--data", data, "--scene-index", "2", "--frames", "120",
                              "--seed", "7", "--dump", tmp + "/idle.json"});
  ASSERT_EQ(idle.exitCode, 0) << idle.err;
  // Only the objects are compared here, since a difference in the log alone would not show that
  // the input moved something.
  EXPECT_NE(json::parse(ReadAll(tmp + "/idle.json"))["objects"], a["objects"]);
}

TEST_F(Scenario, ARecordingReplaysWithTheTimeStepsOfItsFrames) {
  // Frames of their own length, as a window gives them: a script with steps plays with them,
  // and its recording carries them on, so the replay needs neither --dt nor --frames.
  const std::string data = testing_world::SourceDir() + "/data";
  // Frames 3, 7 and 30 bring their own steps and the rest take 0.02. Of the 90 frames, the first
  // two count no time, which leaves 88: three with their own step and 85 of 0.02. The time
  // expected below is therefore 1.7 + 0.1 + 0.0071 + 0.05 = 1.8571 seconds.
  std::ofstream(tmp + "/steps.json") << R"({"version": 1, "dt": 0.02, "end_frame": 90, "frames": [
      {"frame": 2, "keys_down": ["d"]}, {"frame": 3, "dt": 0.1}, {"frame": 7, "dt": 0.0071},
      {"frame": 30, "keys_up": ["d"], "keys_down": ["w"], "dt": 0.05}]})";
  // No --frames is given: the script's end_frame of 90 stops the run.
  const RunResult first = Run({"--headless", "--data", data, "--scene-index", "2", "--seed", "3",
                               "--input", tmp + "/steps.json", "--record", tmp + "/rec.json",
                               "--dump", tmp + "/first.json"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const json a = json::parse(ReadAll(tmp + "/first.json"));
  // Game time stands until the first press, the d of frame 2: frames 1 and 2 count none of it.
  EXPECT_NEAR(a["time"].get<double>(), 0.02 * 85 + 0.1 + 0.0071 + 0.05, 1e-9);
  // A different --dt does not change a replay whose script has its own steps.
  const RunResult replay = Run({"--headless", "--data", data, "--scene-index", "2", "--seed", "3",
                                "--dt", "0.5", "--input", tmp + "/rec.json", "--dump",
                                tmp + "/replay.json"},
                               tmp + "/replay-save");
  ASSERT_EQ(replay.exitCode, 0) << replay.err;
  // Had the --dt of 0.5 been used in the replay, the time in its dump would differ and this would
  // fail.
  EXPECT_EQ(json::parse(ReadAll(tmp + "/replay.json")), a);

  // A headless run at its own --dt replays to the same state without being told the step.
  const RunResult coarse = Run({"--headless", "--data", data, "--scene-index", "2", "--frames", "60",
                                "--dt", "0.05", "--input", testing_world::TestData("app/moves.json"),
                                "--record", tmp + "/coarse.json", "--dump", tmp + "/coarse-run.json"});
  // This run's script comes without steps from the test's side: the 0.05 is given on the command
  // line, and the recording has to carry it.
  ASSERT_EQ(coarse.exitCode, 0) << coarse.err;
  const RunResult coarseReplay = Run({"--headless", "--data", data, "--scene-index", "2", "--input",
                                      tmp + "/coarse.json", "--dump", tmp + "/coarse-replay.json"});
  ASSERT_EQ(coarseReplay.exitCode, 0) << coarseReplay.err;
  // The replay was given neither --dt nor --frames. Equal dumps mean that it took both the step of
  // 0.05 and the end at frame 60 from the recording.
  EXPECT_EQ(json::parse(ReadAll(tmp + "/coarse-replay.json")),
            json::parse(ReadAll(tmp + "/coarse-run.json")));
}

TEST_F(Scenario, TheDumpDescribesTheSceneTheSettingsAndTheObjects) {
  // The scene index counts from 0, so 1 picks the second of the three scenes, named "Two" below.
  const RunResult r = Run({"--headless", "--data", Data(), "--scene-index", "1", "--frames", "5",
                           "--level", "4", "--dump", tmp + "/d.json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const json d = json::parse(ReadAll(tmp + "/d.json"));
  EXPECT_EQ(d["frame"], 5);
  // Without --dt a headless frame lasts 1/60 s. In this scene time counts from the first frame,
  // unlike in the shipped level above, where it waits for a press.
  EXPECT_NEAR(d["time"].get<double>(), 5.0 / 60.0, 1e-6);
  EXPECT_EQ(d["scene"], (json{{"index", 1}, {"name", "Two"}, {"count", 3}}));
  // Settings are dumped as text, so the level given as 4 comes back as the string "4" and not as a
  // number.
  EXPECT_EQ(d["settings"]["CurrentLevel"], "4");
  ASSERT_EQ(d["objects"].size(), 3u);
  // A child's path is its parent's path, a slash and its own name. The checks go by position in
  // the list, so the order of the dumped objects matters to this test.
  EXPECT_EQ(d["objects"][2]["path"], "Box/Lid");
  EXPECT_EQ(d["objects"][2]["position"], json::parse("[0.0, 1.0, 0.0]"));
  EXPECT_EQ(d["objects"][2]["components"][0]["type"], "Renderer");
  EXPECT_EQ(d["objects"][2]["components"][0]["fields"]["mesh"], "cube");
  EXPECT_TRUE(d["log"].is_array());
  EXPECT_TRUE(d["assets"].is_array());
}

TEST_F(Scenario, DumpEveryWritesOneLinePerIntervalAndTheLastFrame) {
  // The earlier file is replaced whole, not written over: another name for it keeps it.
  std::ofstream(tmp + "/lines.jsonl") << "earlier";
  // A hard link is a second name for the same file content. Writing into the old file in place
  // would change what both names show, while putting a new file under the first name leaves
  // "earlier" readable under the second.
  fs::create_hard_link(tmp + "/lines.jsonl", tmp + "/earlier.jsonl");
  const RunResult r = Run({"--headless", "--data", Data(), "--frames", "25", "--dump-every", "10",
                           "--dump", tmp + "/lines.jsonl"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadAll(tmp + "/earlier.jsonl"), "earlier");
  std::istringstream lines(ReadAll(tmp + "/lines.jsonl"));
  std::vector<int> frames;
  // Each line has to parse as a JSON document by itself; a dump spread over several lines would
  // throw here.
  for (std::string line; std::getline(lines, line);) frames.push_back(json::parse(line)["frame"]);
  // With 25 frames and an interval of 10, frames 10 and 20 are due. Frame 25 is no multiple of 10
  // and is written because the run ends there.
  EXPECT_EQ(frames, (std::vector<int>{10, 20, 25}));
}

TEST_F(Scenario, OneSceneFilePlaysAloneAndSecondsOfGameTimeStopTheRun) {
  // At 0.1 s a frame, 0.5 s of game time is reached after five frames, which is the frame number
  // expected below.
  const RunResult r = Run({"--headless", "--data", Data(), "--scene", Data() + "/scenes/three.json",
                           "--seconds", "0.5", "--dt", "0.1", "--dump", tmp + "/d.json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const json d = json::parse(ReadAll(tmp + "/d.json"));
  // A scene played from its file has no place in the scene list, so its index is -1, even though
  // the file lies in the data folder.
  EXPECT_EQ(d["scene"]["index"], -1);
  EXPECT_EQ(d["scene"]["name"], "Three");
  EXPECT_EQ(d["frame"], 5);
}

TEST_F(Scenario, HelpListsEveryFlag) {
  const RunResult r = Run({"--help"});
  // Help that was asked for is a success: it exits with 0 and is printed to standard output,
  // whereas the usage errors below are looked for on standard error.
  EXPECT_EQ(r.exitCode, 0);
  for (const char* flag : {"--headless", "--frames", "--seconds", "--dt", "--input", "--record",
                           "--dump", "--dump-every", "--level", "--scene-index", "--scene", "--data",
                           "--save-dir", "--config-dir", "--log", "--seed"}) {
    EXPECT_NE(r.out.find(flag), std::string::npos) << flag;
  }
}

// One row of the table below: the arguments, the status they must end with and the text that must
// be found.
struct BadRun {
  std::vector<std::string> args;
  int exitCode;
  std::string message;  // a part of standard error
};

// The rows show how the statuses are shared out: 2 when the command line is wrong or names
// something that cannot be used, 3 when a file was found but its contents are bad. A new row
// should follow the same split.
TEST_F(Scenario, BadUsageAndBadDataExitWithTheirStatusAndMessage) {
  const std::string data = Data();
  const std::string broken = tmp + "/broken";
  // The files are spoiled in copies, so the test data and the rows that use it unchanged are not
  // affected. Only scenes/two.json differs here. The 2:48 expected below is the place of the key
  // "fieldOfView" on the second line, not of its value.
  fs::copy(data, broken, fs::copy_options::recursive);
  std::ofstream(broken + "/scenes/two.json", std::ios::trunc)
      << "{\"objects\": [{\"name\": \"Box\",\n  \"components\": [{\"type\": \"Camera\", \"fields\": "
         "{\"fieldOfView\": \"wide\"}}]}]}";
  // The second copy has sound scenes and a phrase of 9 characters where 44 are needed, so its row
  // fails for the phrase alone.
  const std::string badPhrase = tmp + "/bad-phrase";
  fs::copy(data, badPhrase, fs::copy_options::recursive);
  std::ofstream(badPhrase + "/save/passphrase.json", std::ios::trunc)
      << "{\"savePassPhrase\": \"too short\"}";
  // A message that ends in \n pins the end of its line; the others match a part of it. In the row
  // of --frames followed by --dump, the next flag must not be swallowed as a value. The row of
  // 1e999 has a number too large for a double, and the nan row one that no comparison with 0 would
  // catch as too small.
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
    // The arguments are joined only to label a failure, as the rows have no names.
    for (const auto& a : c.args) shown += a + " ";
    const RunResult r = Run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << shown << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << shown << "\n" << r.err;
    EXPECT_LT(r.err.size(), 300u) << shown << ": a usage error is a short message\n" << r.err;
    // A refused run must end before it makes a hopfill folder under the save folder. The rows
    // share one temporary folder, so a folder left by one row would fail the later ones too.
    EXPECT_FALSE(fs::exists(tmp + "/save/hopfill")) << shown;
  }
}

// ---- hostile and careless use -----------------------------------------------------------------

/// A checksum of everything under a folder: names, kinds, link targets and contents, so a test
/// can tell a folder was left exactly as it was.
// The shipped data with its first level replaced by a fixed one (two characters on a 10 x 12
// board, the shipped templates), so the cases that edit a level's file know its text.
void UseFirstLevelFixture(const std::string& data) {
  // Files of the fixture replace those of the same name and the rest of the data stays. Without
  // overwrite_existing the copy would throw at the first file that is already there.
  fs::copy(testing_world::TestData("app/first_level"), data,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// Runs one 64-bit hash over the sorted entries, xoring in each byte and then multiplying. Times
// and permissions are left out, so a file rewritten with the same bytes counts as unchanged.
std::uint64_t FolderChecksum(const std::string& dir) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const std::string& bytes) {
    for (const unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    // Ends each piece with a separator byte, so that "ab" followed by "c" does not hash like "a"
    // followed by "bc".
    h = (h ^ 0xFF) * 1099511628211ull;
  };
  // A folder that does not exist gives 0, while an empty one gives the start value, so making or
  // removing an empty folder shows as a change.
  if (!fs::exists(dir)) return 0;
  std::vector<fs::path> entries;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    entries.push_back(e.path());
  }
  // The order in which a directory is listed is unspecified. Unsorted, the same folder could give
  // two different sums.
  std::sort(entries.begin(), entries.end());
  for (const fs::path& p : entries) {
    mix(fs::relative(p, dir).string());
    // Looks at the entry itself and does not follow a link. A link is therefore summed by its
    // target's name, a dangling one causes no error, and a link swapped for a copy of its file is
    // noticed.
    const fs::file_status st = fs::symlink_status(p);
    mix(std::to_string(static_cast<int>(st.type())));
    if (fs::is_symlink(st)) {
      mix(fs::read_symlink(p).string());
    } else if (fs::is_regular_file(st)) {
      // Only regular files are opened. Some cases put a named pipe into the data folder, and
      // reading that would wait for a writer that never comes.
      mix(ReadAll(p.string()));
    }
  }
  return h;
}

// One row of the test below. The loop there calls setUp on a fresh folder, takes the checksums,
// runs the game and calls check last, so whatever setUp does counts as the state to be kept.
struct HostileCase {
  const char* name;
  // Prepares the case's folder (data/ is a copy of the shipped data, save/ the save folder)
  // and gives the arguments after the save and config folders.
  std::function<std::vector<std::string>(const std::string& dir)> setUp;
  int exitCode;
  // A '*' in the text matches whatever lies between the pieces around it; the loop that runs the
  // cases does the matching.
  std::string message;        // a part of standard error ("" for none expected)
  bool saveChanges = false;   // the run is expected to write into the save folder
  // Looks at what the status, message and checksums do not cover, such as files beside data/ and
  // save/. Null when there is nothing more to look at.
  std::function<void(const std::string& dir, const RunResult& r)> check = nullptr;
};

// Edits the file as text, not as parsed JSON, so that it can write values such as 1e400 and leaves
// the other bytes alone. The text must match exactly, spaces included, and the first match is
// replaced.
void SetField(const std::string& file, const std::string& from, const std::string& to) {
  std::string text = ReadAll(file);
  const auto at = text.find(from);
  // Ends this function only. The test is marked as failed, but the caller goes on with the file
  // unedited.
  ASSERT_NE(at, std::string::npos) << from << " in " << file;
  text.replace(at, from.size(), to);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

TEST_F(Scenario, HostileFilesAndPathsAreRefusedOrServedAndNothingElseChanges) {
  const std::string shipped = testing_world::SourceDir() + "/data";
  // Three frames are enough for a case to start the level and finish its outputs, and are the
  // frame number that the dump checks expect.
  const std::vector<std::string> play = {"--headless", "--scene-index", "2", "--frames", "3"};
  // Returns a copy of the usual arguments with more added, so one case cannot change what the next
  // one gets.
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = play;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  // Relative to the case's folder. This is the scene that --scene-index 2 opens, so an edit to it
  // is met by the run.
  const std::string level = "/data/scenes/game01.json";
  const std::vector<HostileCase> cases = {
      {"dump into a folder",
       [&](const std::string& d) {
         // The arguments are sound here and the failure comes when the output is written, which is
         // status 1, not 2 or 3.
         fs::create_directory(d + "/out");
         return with({"--dump", d + "/out"});
       },
       1, "hopfill: the dump cannot be written: cannot write ", false,
       [](const std::string& d, const RunResult&) { EXPECT_TRUE(fs::is_directory(d + "/out")); }},
      {"dump through a link",
       [&](const std::string& d) {
         // The new dump must land in the file the link leads to, with the link left in place.
         // Replacing the name that was given would turn link.json into a file and leave "old" in
         // real.json.
         std::ofstream(d + "/real.json") << "old";
         fs::create_symlink("real.json", d + "/link.json");
         return with({"--dump", d + "/link.json"});
       },
       0, "", false,
       [](const std::string& d, const RunResult&) {
         EXPECT_TRUE(fs::is_symlink(d + "/link.json"));
         EXPECT_EQ(json::parse(ReadAll(d + "/real.json"))["frame"], 3);
       }},
      {"record into a folder",
       [&](const std::string& d) {
         fs::create_directory(d + "/rec");
         return with({"--record", d + "/rec"});
       },
       1, "hopfill: the recording " },
      {"dump through a link to a file not there yet",
       [&](const std::string& d) {
         // The link's target is relative to the link's own folder. That folder dumps/ exists and
         // the file in it does not, so the run has to create it through the link.
         fs::create_directory(d + "/dumps");
         fs::create_symlink("dumps/new.json", d + "/dangling.json");
         return with({"--dump", d + "/dangling.json"});
       },
       0, "", false,
       [](const std::string& d, const RunResult&) {
         EXPECT_TRUE(fs::is_symlink(d + "/dangling.json"));
         EXPECT_EQ(json::parse(ReadAll(d + "/dumps/new.json"))["frame"], 3);
       }},
      {"dump to standard output",
       [&](const std::string&) { return with({"--dump", "-"}); }, 0, "", false,
       [](const std::string&, const RunResult& r) { EXPECT_EQ(json::parse(r.out)["frame"], 3); }},
      {"board of width 0",
       [&](const std::string& d) {
         // 0 is just below the range of 1 to 16384. The '*' in the expected message leaves out the
         // line, column and object index.
         SetField(d + level, "\"width\": 10", "\"width\": 0");
         return play;
       },
       3, "scenes/game01.json:*(/objects/*/fields/width): 0 tiles is not a board side (1 to 16384)"},
      {"board of width 2147483647",
       [&](const std::string& d) {
         // The largest signed 32-bit number: a side this long has to be refused before it is
         // multiplied by the other one.
         SetField(d + level, "\"width\": 10", "\"width\": 2147483647");
         return play;
       },
       3, "scenes/game01.json:*(/objects/*/fields/width): 2147483647 tiles is not a board side"},
      {"board of 5000 x 5000",
       [&](const std::string& d) {
         // Each side alone is within 16384, but 5000 x 5000 is 25000000 tiles, above the 4194304
         // allowed. This case needs the check of the product; the limit on the sides lets it
         // through.
         SetField(d + level, "\"width\": 10", "\"width\": 5000");
         SetField(d + level, "\"height\": 12", "\"height\": 5000");
         return play;
       },
       3, "scenes/game01.json:*(/objects/*/fields/width): a board of 5000 x 5000 tiles is more than the "
          "4194304 tiles a board may have"},
      {"a colour of 99",
       [&](const std::string& d) {
         // A colour may be given by name or by number, and the number has to be one of those
         // listed in the message.
         SetField(d + level, "\"color\": \"green\"", "\"color\": 99");
         return play;
       },
       3, "fields/color): 99 is not a ColorID (one of 0 white, 1 black, 2 red, 3 blue, 4 green, 5 yellow)"},
      {"a number beyond a double",
       [&](const std::string& d) {
         // The largest double is about 1.8e308, so 1e400 has no finite value. It must be reported
         // as too large and not read as infinity.
         SetField(d + level, "\"width\": 10", "\"width\": 1e400");
         return play;
       },
       3, "scenes/game01.json:*(/objects/*/fields/width): the number 1e400 is too large"},
      {"a scene that is a named pipe",
       [&](const std::string& d) {
         fs::remove(d + level);
         // Opening a pipe to read blocks until something opens it to write, so the run would hang
         // if it did not look at the kind of file first. EXPECT is used since ASSERT cannot stand
         // in a function that returns a value.
         EXPECT_EQ(::mkfifo((d + level).c_str(), 0600), 0);
         return play;
       },
       3, "scenes/game01.json: it is a named pipe, not a file"},
      {"a scene that is a folder",
       [&](const std::string& d) {
         fs::remove(d + level);
         fs::create_directory(d + level);
         return play;
       },
       3, "scenes/game01.json: it is a folder, not a file"},
      {"a scene linked out of the data folder",
       [&](const std::string& d) {
         // The scene moves beside data/ and a link takes its place. The name is still inside the
         // data folder, but the file it leads to is not, and that is what counts.
         fs::rename(d + level, d + "/elsewhere.json");
         fs::create_symlink(d + "/elsewhere.json", d + level);
         return play;
       },
       3, "scenes/game01.json: a symbolic link leads to "},
      {"a map whose palette is too short",
       [&](const std::string& d) {
         // Indices count from 0, so a palette of 4 colours ends at index 3 and a pixel of 4 is one
         // past its end.
         fs::copy_file(testing_world::TestData("png/palette_index_past_end.png"),
                       d + "/data/levels/level01/map.png", fs::copy_options::overwrite_existing);
         return play;
       },
       3, "a pixel uses palette index 4, but the palette has only 4 colours"},
      {"an input frame past the limit",
       [&](const std::string& d) {
         // One more than a signed 32-bit number holds, so it must be refused and not wrapped to a
         // negative frame. The 1:28 in the message is the place of the key "frame".
         std::ofstream(d + "/far.json") << R"({"version": 1, "frames": [{"frame": 2147483648}]})";
         // No --frames is given, so the end of the run would depend on the script itself.
         return std::vector<std::string>{"--headless", "--scene-index", "2", "--input", d + "/far.json"};
       },
       3, "far.json:1:28 (/frames/0/frame): expected a frame number, in 1 to 16777216"},
      {"an input script that is a named pipe",
       [&](const std::string& d) {
         // Same danger of waiting forever as with the scene that is a pipe, but on the path that
         // reads the input script.
         EXPECT_EQ(::mkfifo((d + "/moves.json").c_str(), 0600), 0);
         return std::vector<std::string>{"--headless", "--scene-index", "2", "--input", d + "/moves.json"};
       },
       3, "moves.json: it is a named pipe, not a file"},
      {"a pass phrase of 44 non-ASCII characters",
       [&](const std::string& d) {
         std::string phrase;
         // Each round adds one character of two UTF-8 bytes, so 44 characters make 88 bytes. A
         // check that counted characters would accept the phrase.
         for (int i = 0; i < 44; ++i) phrase += "\xC3\xA9";
         std::ofstream(d + "/data/save/passphrase.json", std::ios::trunc)
             << "{\"savePassPhrase\": \"" << phrase << "\"}";
         return play;
       },
       3, "has 88 bytes; it must have exactly 44 printable ASCII characters"},
      // An output is compared with every file the run reads by what it is, not by its name.
      {"a dump onto the input script it replays",
       [&](const std::string& d) {
         std::ofstream(d + "/moves.json") << R"({"version": 1, "frames": [{"frame": 2}]})";
         // The extra "./" makes the two paths differ as text although they name one file, so
         // comparing strings would miss the clash.
         return std::vector<std::string>{"--headless", "--scene-index", "2", "--input",
                                         d + "/moves.json", "--dump", d + "/./moves.json"};
       },
       2, "hopfill: --dump *moves.json is *moves.json, which this run reads: it would be overwritten",
       false,
       [](const std::string& d, const RunResult&) {
         // The script lies outside data/ and save/, so the checksums do not cover it and its
         // contents are compared here.
         EXPECT_EQ(ReadAll(d + "/moves.json"), R"({"version": 1, "frames": [{"frame": 2}]})");
       }},
      {"a recording onto its input through a link",
       [&](const std::string& d) {
         std::ofstream(d + "/moves.json") << R"({"version": 1, "frames": [{"frame": 2}]})";
         fs::create_symlink("moves.json", d + "/link.json");
         return std::vector<std::string>{"--headless", "--scene-index", "2", "--input",
                                         d + "/moves.json", "--record", d + "/link.json"};
       },
       2, "hopfill: --record *link.json is *moves.json, which this run reads"},
      {"a dump onto the scene being played",
       [&](const std::string& d) { return with({"--dump", d + "/data/scenes/../scenes/game01.json"}); },
       2, "hopfill: --dump *game01.json is *game01.json, which this run reads"},
      {"a log onto a map image, by a hard link",
       [&](const std::string& d) {
         // A hard link has no target to resolve: both names are equally the file. Only the
         // identity of the file itself shows that the log would overwrite the map.
         fs::create_hard_link(d + "/data/levels/level01/map.png", d + "/log.txt");
         return with({"--log", d + "/log.txt"});
       },
       2, "hopfill: --log *log.txt is *map.png, which this run reads"},
      {"a dump onto a save file",
       [&](const std::string& d) {
         // The file has a made-up name and is still refused: a file lying in the save folder
         // counts as one the run reads.
         std::ofstream(d + "/save/some-save") << "kept";
         return with({"--dump", d + "/save/some-save"});
       },
       2, "hopfill: --dump *some-save is *some-save, which this run reads"},
      // Two outputs in one file would leave only the last one written, whether it exists yet or not.
      {"a log and a dump into one file not made yet",
       [&](const std::string& d) { return with({"--log", d + "/out.txt", "--dump", d + "/save/../out.txt"}); },
       2, "hopfill: --dump *out.txt and --log *out.txt are one file: each would overwrite the other",
       false, [](const std::string& d, const RunResult&) { EXPECT_FALSE(fs::exists(d + "/out.txt")); }},
      {"a recording through a link to a missing file the dump names",
       [&](const std::string& d) {
         // Neither name leads to an existing file yet, so there is nothing to compare on disk. The
         // link has to be followed to the name it would create, which is the dump's.
         fs::create_symlink("rec.json", d + "/link.json");
         return with({"--record", d + "/link.json", "--dump", d + "/rec.json"});
       },
       2, "hopfill: --dump *rec.json and --record *link.json are one file"},
      {"a recorded route whose backup cannot be written",
       [&](const std::string& d) {
         // Turns on recording for the green character. A folder is then put where the scene's
         // backup would go, so the backup fails; the scene must stay unchanged and the route must
         // be kept elsewhere.
         SetField(d + level, "\"color\": \"green\",", "\"color\": \"green\", \"isRecording\": true,");
         fs::create_directory(d + level + ".bak");
         std::ofstream(d + "/left.json") << R"({"version": 1, "frames": [{"frame": 5, "keys_down": ["a"]},
             {"frame": 6, "keys_up": ["a"]}]})";
         return std::vector<std::string>{"--headless", "--scene-index", "2", "--frames", "20",
                                         "--input", d + "/left.json"};
       },
       1, "the route is kept in ", true,
       [](const std::string& d, const RunResult& r) {
         const auto at = r.err.find("the route is kept in ");
         ASSERT_NE(at, std::string::npos);
         // The path runs from the end of the phrase, which is 21 characters long, to the end of
         // that line.
         const std::string file = r.err.substr(at + 21, r.err.find('\n', at) - at - 21);
         // rfind with position 0 tests whether the path starts with this text. What follows
         // "Green-" is left open.
         EXPECT_EQ(file.rfind(d + "/save/recovered-routes/game01-Green-", 0), 0u) << file;
         const json kept = json::parse(ReadAll(file));
         EXPECT_EQ(kept["object"], "Green");
         // The press of "a" adds [8, 0] as the last step of the first stage, so the kept file
         // holds the new route and not just the old one.
         EXPECT_EQ(kept["fields"]["recordedStages"][0]["recordedSteps"].back(), json::parse("[8, 0]"));
       }},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = tmp + "/case";
    // The cases share one folder name, so the folder is emptied first and nothing of the case
    // before can reach this one.
    fs::remove_all(dir);
    fs::create_directories(dir + "/save");
    fs::copy(shipped, dir + "/data", fs::copy_options::recursive);
    UseFirstLevelFixture(dir + "/data");
    std::vector<std::string> args = c.setUp(dir);
    // The data folder is put in front here, which is why the cases do not name it themselves.
    args.insert(args.begin(), {"--data", dir + "/data"});
    // Taken after setUp, so that the files it spoiled are part of the expected state, and before
    // the run, so that only the run's own changes show.
    const std::uint64_t data = FolderChecksum(dir + "/data");
    const std::uint64_t save = FolderChecksum(dir + "/save");
    const RunResult r = Run(args, dir + "/save");
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    if (!c.message.empty()) {
      // A '*' stands for what depends on the shipped level's layout (line, column, object index).
      std::size_t from = 0;
      // Looks for the pieces between the stars one after another, each from where the last one
      // ended, so their order counts. "--log *log.txt is *map.png" needs "--log ", then "log.txt
      // is ", then "map.png". After the last piece start is past the size, which ends the loop,
      // and a piece not found ends it with npos.
      for (std::size_t start = 0; from != std::string::npos && start <= c.message.size();) {
        const std::size_t star = std::min(c.message.find('*', start), c.message.size());
        const std::string piece = c.message.substr(start, star - start);
        from = r.err.find(piece, from);
        if (from != std::string::npos) from += piece.size();
        start = star + 1;
      }
      EXPECT_NE(from, std::string::npos) << "expected \"" << c.message << "\" in:\n" << r.err;
    }
    EXPECT_EQ(FolderChecksum(dir + "/data"), data) << "the data folder changed";
    // Only the case that keeps a recorded route is expected to write here. For the others a new or
    // altered save file is a failure.
    if (!c.saveChanges) {
      EXPECT_EQ(FolderChecksum(dir + "/save"), save) << "the save folder changed";
    }
    if (c.check) c.check(dir, r);
  }
}

TEST_F(Scenario, ARouteRecordedOnATemplateInstanceGoesBackAndTheLevelStillStarts) {
  const std::string data = tmp + "/data";
  fs::copy(testing_world::SourceDir() + "/data", data, fs::copy_options::recursive);
  UseFirstLevelFixture(data);
  const std::string level = data + "/scenes/game01.json";
  // The level is put into recording mode before it is moved and before its text is read below, so
  // the only difference left to find is the recorded step.
  SetField(level, "\"color\": \"green\",", "\"color\": \"green\", \"isRecording\": true,");
  // The scene lives elsewhere and is linked in: the link must stay a link.
  fs::rename(level, data + "/scenes/game01.real.json");
  fs::create_symlink("game01.real.json", level);
  // Read through the link, this is the text the saved file must match apart from one step.
  const std::string before = ReadAll(level);
  std::ofstream(tmp + "/left.json") << R"({"version": 1, "frames": [{"frame": 5, "keys_down": ["a"]},
      {"frame": 6, "keys_up": ["a"]}]})";
  const RunResult rec = Run({"--headless", "--data", data, "--scene-index", "2", "--frames", "20",
                             "--input", tmp + "/left.json"});
  ASSERT_EQ(rec.exitCode, 0) << rec.err;
  // The designer's terminal says where the route went, without --verbose.
  EXPECT_EQ(rec.out, "hopfill: Green: recorded route saved into scenes/game01.json\n") << rec.err;
  // Saving by renaming a new file over the scene's path would have replaced the link with a
  // regular file.
  EXPECT_TRUE(fs::is_symlink(level));
  // One step more in Green's first stage, and not one other byte of the file.
  std::string expected = before;
  // The newline right after the bracket, with no comma, marks the last step of a list. The search
  // starts at the name Green, so the first such step after it is taken.
  const std::string lastStep = "[6, 0]\n";
  const auto green = expected.find("\"name\": \"Green\"");
  const auto at = expected.find(lastStep, green);
  ASSERT_NE(at, std::string::npos);
  // Counts the characters between the line's start and the step. With the newline at 100 and the
  // step at 109 that is 109 - 100 - 1 = 8 spaces, and the added step must be indented by the same
  // number.
  const int indent = static_cast<int>(at - expected.rfind('\n', at) - 1);
  // The old last step gets a comma, and the new one takes its own line at the same depth.
  expected.replace(at, lastStep.size(), "[6, 0],\n" + std::string(static_cast<std::size_t>(indent), ' ') + "[8, 0]\n");
  EXPECT_EQ(ReadAll(level), expected);
  // Starts the level from the file just written, which shows that the edited scene still loads.
  const RunResult next = Run({"--headless", "--data", data, "--scene-index", "2", "--frames", "2"});
  EXPECT_EQ(next.exitCode, 0) << next.err;
}

// A file that cannot be written (a full disk, a size limit) fails the run with one line saying
// what, and the earlier file of --dump-every is still whole.
TEST_F(Scenario, DumpLinesAndLogLinesThatCannotBeWrittenSaySoOnceAndExitOne) {
  std::ofstream(tmp + "/lines.jsonl") << "earlier";
  // The run's files may grow to 1 KiB, less than two dump lines: a full disk, in effect.
  rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit small = before;
  // Only the soft limit is lowered. The hard limit stays, so the test may raise the soft one again
  // without special rights.
  small.rlim_cur = 1024;
  // The limit is set on the test's own process and passed on to the game it starts. By default a
  // write past it ends a process with SIGXFSZ; the status 1 expected below means that the game
  // gets an error back and reports it.
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const RunResult lines = Run({"--headless", "--data", Data(), "--frames", "4", "--dump-every",
                               "2", "--dump", tmp + "/lines.jsonl"});
  // Put back straight after the run and before the results are checked, because until then the
  // test's own files are limited too.
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
  EXPECT_EQ(lines.exitCode, 1) << lines.err;
  EXPECT_EQ(lines.err, "hopfill: the dump cannot be written: cannot write " + tmp +
                           "/lines.jsonl: File too large\n");
  // Two lines were due, for frames 2 and 4, and did not fit. The old file is replaced only by a
  // complete new one, so it must still read "earlier".
  EXPECT_EQ(ReadAll(tmp + "/lines.jsonl"), "earlier");
  for (const auto& e : fs::directory_iterator(tmp)) {
    // The unfinished file must be cleaned up as well, not left beside the target under its
    // temporary name.
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
  }

  // The shipped game logs its start.
  const RunResult log = Run({"--headless", "--data", testing_world::SourceDir() + "/data",
                             "--scene-index", "2", "--frames", "2", "--log", "/dev/full"});
  // /dev/full opens normally and then refuses writes as a full disk would, so the failure comes
  // while logging and not at the start.
  EXPECT_EQ(log.exitCode, 1) << log.err;
  const std::string said = "hopfill: the log file /dev/full could not be written: ";
  EXPECT_NE(log.err.find(said), std::string::npos) << log.err;
  // The first and the last place where the text is found are the same only if it occurs once.
  EXPECT_EQ(log.err.find(said), log.err.rfind(said)) << "said more than once:\n" << log.err;
}

TEST_F(Scenario, ADumpIntoADeviceWritesIntoItAndLeavesTheNode) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
  const std::string node = tmp + "/null";
  // Character device 1, 3 is the null device on Linux. Containers often forbid making nodes even
  // to root, so a refusal here skips the test and does not fail it.
  if (::mknod(node.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
    GTEST_SKIP() << "this machine does not let even root make device nodes";
  }
  // The dump and the recording are both tried, since a file renamed over the path would turn the
  // device into a regular file.
  for (const std::string flag : {"--dump", "--record"}) {
    const RunResult r = Run({"--headless", "--data", Data(), "--frames", "2", flag, node});
    EXPECT_EQ(r.exitCode, 0) << flag << ": " << r.err;
    struct stat st {};
    // lstat does not follow links, so a link put in the node's place would be noticed too.
    ASSERT_EQ(::lstat(node.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << flag << " replaced the device node";
  }
}

}  // namespace
