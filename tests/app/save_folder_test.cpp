// One save folder, several runs: games and the save tool side by side, a game whose hook fails,
// and a second game on a folder that another run holds.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <algorithm>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/save/save_folder_lock.hpp"
#include "tests/app/run_game.hpp"
#include "tests/common/test_world.hpp"

#if defined(HOPFILL_EXE) && defined(HOPFILL_SAVE_TOOL)

// Starts real game and save-tool processes on one shared save folder and judges them by exit
// status, output and the files they leave. The fixture builds the command lines, Start spawns a
// process whose output goes to files numbered by slot, and Collect joins the wait status with
// those files into an Exit. A child must be waited for before Collect reads its slot, because its
// output is complete only once it has ended. Run does the three steps in that order for a single
// process.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

/// Every file of a folder, by name and content: equal before and after means nothing changed.
std::map<std::string, std::string> Contents(const std::string& dir) {
  std::map<std::string, std::string> out;
  // With the error code, a folder that cannot be opened gives an empty map instead of an
  // exception. The listing does not descend, so a subfolder counts by its name.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    out[e.path().filename()] = app_test::ReadFile(e.path());
  }
  return out;
}

struct Exit {
  int status = -1;  // the exit status, or 128 + the signal
  std::string out, err;
};

class SaveFolder : public ::testing::Test {
 protected:
  SaveFolder() : tmp_(testing_world::MakeTempDir("hopfill-saves")) {
    save_ = tmp_ + "/save";
    // Start's file actions create files but no folders, so the output folder must exist before the
    // first spawn.
    fs::create_directories(tmp_ + "/out");
  }
  ~SaveFolder() override { fs::remove_all(tmp_); }

  static std::string Data() { return std::string(HOPFILL_APP_SOURCE_DIR) + "/tests/data/app/saves"; }

  // Each game replays the same clicks.json, so every run that saves adds the same amount to Coins.
  std::vector<std::string> Game(std::vector<std::string> extra) const {
    std::vector<std::string> args = {HOPFILL_EXE, "--headless", "--data", Data(), "--save-dir",
                                     save_, "--config-dir", tmp_ + "/config", "--no-watch",
                                     "--input", Data() + "/clicks.json"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
  std::vector<std::string> Tool(std::vector<std::string> extra) const {
    std::vector<std::string> args = {HOPFILL_SAVE_TOOL, "--data", Data(), "--save-dir", save_};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }

  /// Starts `args` with its output in files named after `slot`.
  pid_t Start(const std::vector<std::string>& args, int slot) const {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = OutFile(slot, "out"), err = OutFile(slot, "err");
    // O_TRUNC lets a slot be used again without output of its earlier process showing up in the
    // next Exit.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    // posix_spawn wants pointers to non-const char; they point into the strings of `args`, which
    // outlive the call.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }
  // `status` is the raw value from waitpid, not an exit code. A child that exits with 4 gives 4,
  // one killed by signal 6 gives 128 + 6 = 134.
  Exit Collect(int status, int slot) const {
    Exit e;
    e.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    e.out = app_test::ReadFile(OutFile(slot, "out"));
    e.err = app_test::ReadFile(OutFile(slot, "err"));
    return e;
  }
  Exit Run(const std::vector<std::string>& args, int slot = 0) const {
    const pid_t pid = Start(args, slot);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return Collect(status, slot);
  }
  std::string OutFile(int slot, const char* what) const {
    return tmp_ + "/out/" + std::to_string(slot) + "." + what;
  }

  std::string tmp_, save_;
};

TEST_F(SaveFolder, ASecondGameOnAHeldFolderSaysSoOrWaits) {
  ASSERT_EQ(Run(Game({})).status, 0);
  const auto before = Contents(save_);
  {
    // The test process itself holds the lock, with no waiting time; the optional lets it be
    // released in mid-test by reset().
    std::optional<hopfill::SaveFolderLock> lock(hopfill::SaveFolderLock::Acquire(save_, 0ms));
    ASSERT_TRUE(lock->Held());
    const Exit busy = Run(Game({}));
    EXPECT_EQ(busy.status, 1);
    EXPECT_EQ(busy.err, "hopfill: the save folder " + save_ +
                            " is in use by another game or hopfill-save (--wait-for-save-lock waits)\n");
    EXPECT_EQ(Contents(save_), before);

    const pid_t waiting = Start(Game({"--wait-for-save-lock"}), 1);
    // Gives the waiting game time to start and reach the lock. With WNOHANG, waitpid returns 0
    // while the child is still running and its pid if it has already ended.
    std::this_thread::sleep_for(300ms);
    int status = 0;
    EXPECT_EQ(::waitpid(waiting, &status, WNOHANG), 0) << "it did not wait for the lock";
    EXPECT_EQ(Contents(save_), before);
    lock.reset();
    // This wait blocks until the game, now free to take the lock, has finished; only then is slot
    // 1 complete.
    ASSERT_EQ(::waitpid(waiting, &status, 0), waiting);
    const Exit waited = Collect(status, 1);
    EXPECT_EQ(waited.status, 0) << waited.err;
  }
  const Exit get = Run(Tool({"get", "Coins"}));
  // The run that was turned away adds nothing: 10 from the first game and 10 from the one that
  // waited.
  EXPECT_EQ(get.out, "20\n") << get.err;  // two runs of two clicks of 5
}

TEST_F(SaveFolder, AHeadlessRunWithAFailedHookExitsFourAfterItsDump) {
  ASSERT_EQ(Run(Tool({"set", "Coins", "3"})).status, 0);
  // A folder where the save's temporary file goes: the save from the click fails in OnUpdate.
  const std::string name = Run(Tool({"name", "Coins"})).out;
  ASSERT_FALSE(name.empty());
  // The tool prints the name with a newline at its end, which substr cuts off here and below.
  fs::create_directory(save_ + "/temp" + name.substr(0, name.size() - 1));
  // Taken after the blocking folder is made, so that folder is part of both sides of the later
  // comparison.
  const auto before = Contents(save_);
  const Exit r = Run(Game({"--dump", tmp_ + "/dump.json"}));
  EXPECT_EQ(r.status, 4) << r.err;
  EXPECT_NE(r.err.find("OnUpdate of LevelIncreaser on \"Shop/Clicker\" failed: "), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("hopfill: 2 hook or routine failures in this run\n"), std::string::npos) << r.err;
  const auto dump = nlohmann::json::parse(app_test::ReadFile(tmp_ + "/dump.json"));
  EXPECT_EQ(dump["frame"], 5) << "the run did not go on past the failure";
  EXPECT_EQ(Contents(save_), before) << "the previous save did not survive";
  EXPECT_EQ(Run(Tool({"get", "Coins"})).out, "3\n");
  // Without a failure the same run exits 0.
  fs::remove(save_ + "/temp" + name.substr(0, name.size() - 1));
  EXPECT_EQ(Run(Game({"--dump", tmp_ + "/dump.json"})).status, 0);
}

TEST_F(SaveFolder, GamesAndTheSaveToolSideBySideKeepEverySaveWhole) {
  ASSERT_EQ(Run(Tool({"set", "Coins", "0"})).status, 0);
  constexpr int kSlots = 8;
  // Must be at least kSlots: the first loop starts that many whatever the value, and the final
  // count has to equal `rounds`.
  const int rounds = HOPFILL_SAVE_ROUNDS;
  // A fixed seed gives the same sequence of jobs every time; only their timing against each other
  // varies.
  std::mt19937 rng(20261223u);
  struct Job {
    std::string kind;
    std::vector<std::string> args;
  };
  auto next = [&](int i) {
    switch (rng() % 5) {
      case 0: return Job{"game", Game({})};
      case 1: return Job{"waiting game", Game({"--wait-for-save-lock"})};
      case 2: return Job{"set", Tool({"set", "Coins", std::to_string(i)})};
      // Covers 3 and 4, so two draws in five are reads.
      default: return Job{"get", Tool({"get", "Coins"})};
    }
  };
  // Keyed by pid, since children end in any order and waitpid reports only the pid; the entry
  // gives back the slot and the job.
  std::map<pid_t, std::pair<int, Job>> running;
  int started = 0, finished = 0, succeeded = 0, turnedAway = 0;
  auto launch = [&](int slot) {
    Job job = next(started);
    const pid_t pid = Start(job.args, slot);
    ASSERT_GT(pid, 0);
    running.emplace(pid, std::make_pair(slot, std::move(job)));
    ++started;
  };
  for (int slot = 0; slot < kSlots; ++slot) launch(slot);
  while (!running.empty()) {
    int status = 0;
    // Takes whichever child ends first, so its slot can be refilled at once and up to kSlots
    // processes keep competing for the folder.
    const pid_t pid = ::waitpid(-1, &status, 0);
    ASSERT_GT(pid, 0);
    auto it = running.find(pid);
    ASSERT_NE(it, running.end());
    // A copy, not a reference: the map entry is erased on the next line while slot and job are
    // still used below.
    const auto [slot, job] = it->second;
    running.erase(it);
    ++finished;
    // Has to come before launch(slot) at the end of the loop, which truncates this slot's files.
    const Exit e = Collect(status, slot);
    const std::string what = job.kind + " (run " + std::to_string(finished) + "):\n" + e.err;
    ASSERT_TRUE(e.status == 0 || e.status == 1) << what;  // never an abort or a signal
    EXPECT_EQ(e.err.find("An error occured"), std::string::npos) << "a damaged save: " << what;
    EXPECT_EQ(e.err.find("cannot be read"), std::string::npos) << what;
    if (e.status == 1) {
      // Only a busy folder may turn a run away, and only one that does not wait for ever.
      EXPECT_NE(job.kind, "waiting game") << what;
      EXPECT_NE(e.err.find("is in use by another game or hopfill-save"), std::string::npos) << what;
      ++turnedAway;
    } else {
      ++succeeded;
      if (job.kind == "get" || job.kind == "set") {
        EXPECT_FALSE(e.out.empty()) << what;
        EXPECT_EQ(e.out.find_first_not_of("0123456789\n"), std::string::npos) << what << e.out;
      }
    }
    // Once `rounds` jobs have been started nothing is refilled, and the loop drains the remaining
    // children until the map is empty.
    if (started < rounds) launch(slot);
  }
  EXPECT_EQ(finished, rounds);
  // Guards against a pass in which nearly every run was merely turned away.
  EXPECT_GT(succeeded, rounds / 2) << turnedAway << " runs were turned away";

  // Every save whole, nothing left behind: the save file only.
  const Exit get = Run(Tool({"get", "Coins"}));
  EXPECT_EQ(get.status, 0);
  EXPECT_EQ(get.err, "");
  const std::string name = Run(Tool({"name", "Coins"})).out;
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(save_)) files.push_back(e.path().filename());
  std::sort(files.begin(), files.end());
  // The whole listing is compared, so one extra file fails the test just as a missing save does.
  EXPECT_EQ(files, (std::vector<std::string>{name.substr(0, name.size() - 1)}));
}

}  // namespace

#endif
