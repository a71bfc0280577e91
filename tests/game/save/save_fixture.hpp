#pragma once
// A save folder of its own for each test, the test pass phrase, and captured log lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/io/paths.hpp"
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

}  // namespace save_test
