// A save must survive the process dying at any moment, and a full disk: the counter always loads
// as its previous or its next value.
#include <fcntl.h>
#include <spawn.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/core/engine.hpp"
#include "game/save/resource.hpp"
#include "game/save/save_folder_lock.hpp"
#include "tests/game/save/save_fixture.hpp"

namespace {

using hopfill::Resource;
using save_test::SaveFixture;
namespace fs = std::filesystem;

/// Loads as the next run would: under the folder's lock, which the killed child held.
std::int32_t LoadCounter() {
  const auto lock = hopfill::SaveFolderLock::Acquire(engine::Paths::PersistentDataDir(),
                                                     std::chrono::seconds(5));
  EXPECT_TRUE(lock.Held());
  Resource r;
  r.SetName("Crash");
  r.OnEnable();
  return r.Amount();
}

/// Starts the child that saves for ever; its announcements arrive on the returned descriptor.
pid_t StartChild(const std::string& dir, int& readEnd) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);  // clears close-on-exec on 3
  const std::string child = HOPFILL_SAVE_CRASH_CHILD;
  std::string fd = "3", pass = save_test::kPass;
  char* const args[] = {const_cast<char*>(child.c_str()), const_cast<char*>(dir.c_str()), fd.data(),
                        pass.data(), nullptr};
  pid_t pid = -1;
  if (::posix_spawn(&pid, child.c_str(), &actions, nullptr, args, environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  readEnd = fds[0];
  return pid;
}

TEST_F(SaveFixture, KilledAtRandomMomentsTheCounterIsNeverLostOrGarbled) {
  engine::Log::SetStderrEnabled(false);
  std::mt19937 rng(20240601u);
  std::uniform_int_distribution<int> delayUs(0, 20000);
  std::int32_t expected = 0;
  int mid = 0;  // kills that landed after at least one save began
  const int kRuns = 1000;
  for (int run = 0; run < kRuns; ++run) {
    int readEnd = -1;
    const pid_t pid = StartChild(dir_, readEnd);
    ASSERT_GT(pid, 0);
    std::int32_t ready = 0;
    ASSERT_EQ(::read(readEnd, &ready, sizeof ready), static_cast<ssize_t>(sizeof ready));
    ASSERT_EQ(ready, INT32_MIN);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << WEXITSTATUS(status);

    std::int32_t last = expected, v = 0;
    bool any = false;
    while (::read(readEnd, &v, sizeof v) == sizeof v) {
      last = v;
      any = true;
    }
    ::close(readEnd);

    const std::int32_t loaded = LoadCounter();
    // The last announced save either finished (its value) or not (the one before it).
    if (any) {
      ASSERT_TRUE(loaded == last || loaded == last - 1)
          << "run " << run << ": loaded " << loaded << ", last save began for " << last;
      ++mid;
    } else {
      ASSERT_EQ(loaded, expected) << "run " << run;
    }
    ASSERT_TRUE(Warnings().empty()) << "run " << run << ": " << Warnings()[0];
    expected = loaded;
  }
  // Start-up and the first load take part of the 20 ms (more under the sanitizers).
  EXPECT_GT(mid, kRuns / 4) << "too few kills landed while saving";
  EXPECT_GT(expected, 0);
  // Leftovers of the last kill go when the asset is next initialised.
  LoadCounter();
  EXPECT_EQ(Files(), (std::vector<std::string>{hopfill::Saveable::FileNameFor("Crash")}));
}

TEST_F(SaveFixture, AFullDiskKeepsThePreviousSave) {
  {
    Resource r;
    r.SetName("Crash");
    r.OnEnable();
    r.SetAmount(41);
  }
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Room for the 4-byte temporary file, not for a 96-byte container.
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64, 64};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    Resource r;
    r.SetName("Crash");
    r.OnEnable();
    try {
      r.SetAmount(42);
    } catch (const std::system_error&) {
      ::_exit(r.Amount() == 42 ? 3 : 4);
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3) << "the save should have failed with a file error";
  EXPECT_EQ(LoadCounter(), 41);
  EXPECT_EQ(Files(), (std::vector<std::string>{hopfill::Saveable::FileNameFor("Crash")}));
}

TEST_F(SaveFixture, AFullDiskDuringASaveFromAHookKeepsTheGameAndThePreviousSave) {
  {
    Resource r;
    r.SetName("Crash");
    r.OnEnable();
    r.SetAmount(41);
  }
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64, 64};  // the 4-byte temporary file fits, a 96-byte container does not
    ::setrlimit(RLIMIT_FSIZE, &limit);
    testing_world::TestWorld world;
    engine::Engine& e = world.Engine();
    auto counter = std::make_unique<Resource>();
    counter->SetName("Crash");
    auto& asset = dynamic_cast<Resource&>(e.AddAsset("Crash", std::move(counter)));
    engine::SceneObject& shop = e.CreateObject("Shop");
    e.CreateObject("Clicker", &shop.Transform()).AddComponent<hopfill::LevelIncreaser>().lp = &asset;
    int frames = 0;
    e.AddFrameCallback(engine::FramePhase::EndOfFrame, [&] { ++frames; });
    e.AddFrameCallback(engine::FramePhase::Input, [&] {
      if (e.Time().Frames() == 2) e.Input().PressMouse(0);
      if (e.Time().Frames() == 3) e.Input().ReleaseMouse(0);
    });
    world.Step(5);  // the press in frame 2 saves from LevelIncreaser's OnUpdate
    int errors = 0;
    bool named = false;
    for (const auto& l : world.LogLines()) {
      if (l.level != engine::LogLevel::Error) continue;
      ++errors;
      named = l.text.rfind("OnUpdate of LevelIncreaser on \"Shop/Clicker\" failed: ", 0) == 0;
    }
    ::_exit(frames == 5 && errors == 1 && named && e.HookFailures() == 1 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "the full disk ended the game";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the frames did not go on, or the failure was not logged once";
  EXPECT_EQ(LoadCounter(), 41);
  EXPECT_EQ(Files(), (std::vector<std::string>{hopfill::Saveable::FileNameFor("Crash")}));
}

}  // namespace
