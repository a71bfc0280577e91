// The save folder's lock between processes: one holder at a time, waits that end, and folders
// that cannot be locked at all.
#include "game/save/save_folder_lock.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/game/save/save_fixture.hpp"

namespace {

using hopfill::SaveFolderLock;
using save_test::SaveFixture;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Checks SaveFolderLock between two processes and within one. HoldInChild forks a child that takes
// the lock and answers over a pipe; this process then calls Acquire and HeldFor on the same
// folder. Closing the release descriptor gives the child end of file and it exits, so the tests
// that fork close first and call waitpid after; the other order would hang. Folders that are
// missing, emptied or not folders are tried as well.
TEST_F(SaveFixture, OneProcessHoldsTheFolderAndOthersWaitOrAreTurnedAway) {
  int release = -1;
  const pid_t child = save_test::HoldInChild(dir_, release);
  ASSERT_GT(child, 0);

  const auto start = std::chrono::steady_clock::now();
  const auto busy = SaveFolderLock::Acquire(dir_, 100ms);
  EXPECT_TRUE(busy.Busy());
  EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms) << "it did not wait";
  EXPECT_FALSE(SaveFolderLock::HeldFor(dir_));

  // A wait for ever ends when the holder goes.
  std::thread releaser([release] {
    // The pause gives the Acquire below time to start waiting, so that it sees the holder go and
    // not a folder already free.
    std::this_thread::sleep_for(50ms);
    ::close(release);
  });
  const auto held = SaveFolderLock::Acquire(dir_, SaveFolderLock::kForever);
  releaser.join();
  EXPECT_TRUE(held.Held());
  EXPECT_TRUE(SaveFolderLock::HeldFor(dir_));
  EXPECT_TRUE(SaveFolderLock::HeldFor(dir_ + "/."));  // the same folder by another name
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);

  // Held again in this process: no deadlock with itself, and the inner one releases nothing.
  { const auto inner = SaveFolderLock::Acquire(dir_, 0ms); EXPECT_TRUE(inner.Held()); }
  EXPECT_TRUE(SaveFolderLock::HeldFor(dir_));
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(SaveFixture, TheLockIsReleasedWhenItsHolderGoes) {
  { const auto lock = SaveFolderLock::Acquire(dir_, 0ms); ASSERT_TRUE(lock.Held()); }
  EXPECT_FALSE(SaveFolderLock::HeldFor(dir_));
  // Asks from a forked child, because this process can take its own lock twice and so could not
  // notice one left behind.
  int release = -1;
  const pid_t child = save_test::HoldInChild(dir_, release);
  EXPECT_GT(child, 0) << "a lock of this process outlived its holder";
  if (child > 0) {
    ::close(release);
    ::waitpid(child, nullptr, 0);
  }
}

TEST_F(SaveFixture, TheLockHoldsWhateverIsDeletedInTheFolder) {
  int release = -1;
  const pid_t child = save_test::HoldInChild(dir_, release);
  ASSERT_GT(child, 0);
  for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
  EXPECT_TRUE(SaveFolderLock::Acquire(dir_, 0ms).Busy()) << "a second run took the folder";
  ::close(release);
  ::waitpid(child, nullptr, 0);
}

TEST_F(SaveFixture, AMissingFolderIsMadeOwnerOnlyAsTheEngineMakesItsOwn) {
  const std::string folder = dir_ + "/new/save";
  const auto lock = SaveFolderLock::Acquire(folder, 0ms);
  ASSERT_TRUE(lock.Held());
  for (const std::string& made : {dir_ + "/new", folder}) {
    EXPECT_EQ(fs::status(made).permissions(), fs::perms::owner_all) << made;
  }
  // Save tests list and compare the folder's files, so a lock file would show up there.
  EXPECT_TRUE(fs::is_empty(folder)) << "the lock leaves a file in the folder";
}

TEST_F(SaveFixture, AFolderThatCannotBeLockedIsUsedUnlockedWithAWarning) {
  std::ofstream(dir_ + "/file") << "x";
  // One path is a regular file and the other lies below it, so neither can be opened or made as a
  // folder.
  const std::string cases[] = {dir_ + "/file", dir_ + "/file/below"};
  for (const std::string& folder : cases) {
    SCOPED_TRACE(folder);
    // Drops the warning of the case before, or the count of one below would fail on the second
    // folder.
    engine::Log::Clear();
    const auto lock = SaveFolderLock::Acquire(folder, 0ms);
    EXPECT_EQ(lock.GetState(), SaveFolderLock::State::Unlocked);
    EXPECT_FALSE(SaveFolderLock::HeldFor(folder));
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings()[0], lock.Reason());
    // rfind with position 0 matches at the start only, so this checks the prefix and leaves the
    // system's reason in the brackets open.
    EXPECT_EQ(lock.Reason().rfind("The save folder " + folder + " cannot be locked (", 0), 0u)
        << lock.Reason();
  }
}

}  // namespace
