#pragma once
// The shipped data folder loaded as the game loads it (assets, the scene list), into a test world
// with private save and config folders, for tests that draw the real levels in a window.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/data/data_loader.hpp"
#include "engine/io/paths.hpp"
#include "engine/data/type_registry.hpp"
#include "game/game_types.hpp"
#include "tests/common/test_world.hpp"

namespace window_test {

class ShippedGame {
 public:
  explicit ShippedGame(double frameSeconds = 1.0 / 60.0)
      : tmp_(testing_world::MakeTempDir("hopfill-window")),
        world_(std::make_unique<testing_world::TestWorld>(frameSeconds)) {
    engine::Paths::SetDataDir(DataDir());
    engine::Paths::SetPersistentDataDir(tmp_ + "/save");
    engine::Paths::SetConfigDir(tmp_ + "/config");
    hopfill::RegisterGameTypes(registry_);
    loader_ = std::make_unique<engine::DataLoader>(world_->Engine(), registry_, DataDir());
    loader_->LoadAllAssets();
    loader_->InstallSceneList();
  }
  ~ShippedGame() {
    // The engine goes first: components may still save through the loader as they are destroyed.
    world_.reset();
    loader_.reset();
    engine::Paths::ResetOverrides();
    std::error_code ec;
    std::filesystem::remove_all(tmp_, ec);
  }
  ShippedGame(const ShippedGame&) = delete;
  ShippedGame& operator=(const ShippedGame&) = delete;

  static std::string DataDir() { return testing_world::SourceDir() + "/data"; }
  /// Index 0 is the logo, 1 the loading scene; the game scenes follow.
  static constexpr int kFirstGameScene = 2;

  testing_world::TestWorld& World() { return *world_; }
  engine::Engine& Engine() { return world_->Engine(); }

 private:
  std::string tmp_;
  engine::TypeRegistry registry_;
  std::unique_ptr<testing_world::TestWorld> world_;
  std::unique_ptr<engine::DataLoader> loader_;
};

}  // namespace window_test
