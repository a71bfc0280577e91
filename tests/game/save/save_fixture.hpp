#pragma once
// A save folder of its own for each test, the test pass phrase, and captured log lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/io/paths.hpp"
#include "game/save/save_folder_lock.hpp"
#include "game/save/saveable.hpp"
#include "tests/common/test_world.hpp"
#include "tests/game/save/save_test_util.hpp"

namespace save_test {

inline const std::string kPass = "Test pass phrase for fixtures only: 44 chars";

/// Opens the store's protected steps to the tests.
class Probe : public hopfill::Saveable {
 public:
  using Saveable::Initialize;
  using Saveable::Load;
  using Saveable::Save;
};

class SaveFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_world::MakeTempDir("hopfill-save");
    engine::Paths::SetPersistentDataDir(dir_);
    hopfill::Saveable::SetPassword(kPass);
  }
  void TearDown() override {
    engine::Paths::ResetOverrides();
    hopfill::Saveable::ResetPassword();
    std::filesystem::remove_all(dir_);
  }
  std::string SavePath(const std::string& asset) const {
    return dir_ + "/" + hopfill::Saveable::FileNameFor(asset);
  }
  std::vector<std::string> Files() const { return FilesIn(dir_); }
  std::vector<std::string> Warnings() const {
    std::vector<std::string> out;
    for (const auto& l : world_.LogLines()) {
      if (l.level == engine::LogLevel::Warning) out.push_back(l.text);
    }
    return out;
  }

  testing_world::TestWorld world_;
  std::string dir_;
};

/// Forks a child that holds the lock of `dir` until the returned descriptor `release` is closed;
/// returns its pid once it holds it (-1 if it could not).
inline pid_t HoldInChild(const std::string& dir, int& release) {
  int toChild[2], ready[2];
  if (::pipe(toChild) != 0 || ::pipe(ready) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(toChild[1]);
    ::close(ready[0]);
    const auto lock = hopfill::SaveFolderLock::Acquire(dir, std::chrono::milliseconds(0));
    const char held = lock.Held() ? 'y' : 'n';
    if (::write(ready[1], &held, 1) != 1) ::_exit(2);
    char c;
    while (::read(toChild[0], &c, 1) > 0) {
    }
    ::_exit(0);
  }
  ::close(toChild[0]);
  ::close(ready[1]);
  char held = 0;
  const bool ok = ::read(ready[0], &held, 1) == 1 && held == 'y';
  ::close(ready[0]);
  release = toChild[1];
  return ok ? pid : -1;
}

}  // namespace save_test
