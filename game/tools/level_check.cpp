// The level checker's driver: the scene list, reading and building each scene, and the lines.
// The rules a built game scene must follow are in level_check_rules.cpp.
#include "game/tools/level_check.hpp"

#include <exception>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include <fmt/format.h>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/data/data_loader.hpp"
#include "engine/data/json_reader.hpp"
#include "engine/io/paths.hpp"
#include "game/game_types.hpp"
#include "game/tools/level_check_rules.hpp"

namespace hopfill {

namespace fs = std::filesystem;

namespace {

// Save files and settings that building a scene may touch (a data asset loads its save when it
// is enabled) go to a folder of their own, so checking never changes a player's files.
class ScratchFolders {
 public:
  ScratchFolders()
      : savedData_(engine::Paths::PersistentDataDir()), savedConfig_(engine::Paths::ConfigDir()) {
    std::error_code ec;
    dir_ = fs::temp_directory_path(ec) / fmt::format("hopfill-check-{}", ::getpid());
    fs::create_directories(dir_ / "save", ec);
    fs::create_directories(dir_ / "config", ec);
    engine::Paths::SetPersistentDataDir((dir_ / "save").string());
    engine::Paths::SetConfigDir((dir_ / "config").string());
  }
  ~ScratchFolders() {
    engine::Paths::SetPersistentDataDir(savedData_);
    engine::Paths::SetConfigDir(savedConfig_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  ScratchFolders(const ScratchFolders&) = delete;
  ScratchFolders& operator=(const ScratchFolders&) = delete;

 private:
  std::string savedData_, savedConfig_;
  fs::path dir_;
};

class Checker {
 public:
  Checker(const std::string& dataDir, LevelCheckReport& report)
      : dataDir_(dataDir), report_(report) {
    RegisterGameTypes(registry_);
    loader_ = std::make_unique<engine::DataLoader>(engine_, registry_, dataDir);
  }

  // The data assets the game loads before any scene: what it refuses there stops it.
  void CheckAssets() {
    try {
      loader_->LoadAllAssets();
    } catch (const engine::DataFileError& e) {
      Add("assets.json", e.what());
    }
  }

  void CheckSceneList() {
    const std::string list = "scenes.json";
    // The list itself as the game reads it: what it refuses, with its own line.
    std::vector<std::string> files;
    std::string text;
    try {
      files = loader_->ReadSceneList(list);
      (void)engine::ReadJsonFile(loader_->Resolve(list), list, &text);  // for the lines' places
    } catch (const engine::DataFileError& e) {
      Add(list, e.what());
      return;
    }
    if (files.size() < 3) {
      AddAt(list, text, "/scenes",
            fmt::format("the list has {} scene{}; game scenes start at index 2 (0 is the logo "
                        "scene, 1 the loading scene)",
                        files.size(), files.size() == 1 ? "" : "s"));
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
      const std::string& file = files[i];
      const std::string pointer = fmt::format("/scenes/{}", i);
      std::string path;
      try {
        path = loader_->Resolve(file);  // a link that leads out of the data folder is refused
      } catch (const engine::DataFileError& e) {
        Add(file, e.what());
        continue;
      }
      // A name the list gives that is no readable file is pointed at in the list, named as what
      // it is (a folder, a pipe, a loop of links), as the game would name it.
      std::string content, reason;
      bool missing = false;
      if (!engine::ReadRegularFile(path, content, reason, engine::kMaxDataFileBytes, &missing)) {
        AddAt(list, text, pointer,
              missing ? fmt::format("the scene {} does not exist", file)
                      : fmt::format("the scene {} cannot be used: {}", file, reason));
        continue;
      }
      CheckScene(file, /*game=*/i >= 2);
    }
  }

  void CheckScene(const std::string& file, bool game) {
    engine::SceneEntry entry;
    try {
      entry = loader_->LoadSceneFile(file);
    } catch (const engine::DataFileError& e) {
      if (game) ++report_.scenesChecked;
      Add(file, e.what());
      return;
    } catch (const std::exception& e) {
      // Something a file names failed in its own way (a data asset's save, say).
      if (game) ++report_.scenesChecked;
      Add(file, fmt::format("{}: the scene cannot be read: {}", file, e.what()));
      return;
    }
    if (!game) return;
    ++report_.scenesChecked;
    const engine::DataLoader::CheckedFile* checked = loader_->Checked(file);
    try {
      engine_.LoadSceneNow(entry);
    } catch (const std::exception& e) {
      Add(file, fmt::format("{}: the scene cannot be built: {}", file, e.what()));
      return;
    }
    SceneRules rules(engine_, *loader_, file, checked ? checked->text : std::string(),
                     checked ? checked->doc : engine::Json());
    rules.Run();
    for (std::string& line : rules.TakeLines()) Add(file, std::move(line));
  }

 private:
  // One line per problem: an asset that the index and a scene both name is refused once.
  void Add(const std::string& file, std::string line) {
    for (const LevelProblem& p : report_.problems) {
      if (p.line == line) return;
    }
    report_.problems.push_back({file, std::move(line)});
  }
  void AddAt(const std::string& file, const std::string& text, const std::string& pointer,
             const std::string& message) {
    Add(file, engine::FormatDataError(file, text, engine::DataError(pointer, message)));
  }

  std::string dataDir_;
  LevelCheckReport& report_;
  engine::TypeRegistry registry_;
  std::unique_ptr<engine::DataLoader> loader_;
  engine::Engine engine_;
};

}  // namespace

LevelCheckReport CheckLevels(const std::string& dataDir, const std::string& sceneFile) {
  LevelCheckReport report;
  ScratchFolders scratch;
  {
    Checker checker(dataDir, report);
    checker.CheckAssets();
    if (sceneFile.empty()) {
      checker.CheckSceneList();
    } else {
      checker.CheckScene(sceneFile, /*game=*/true);
    }
  }
  return report;
}

}  // namespace hopfill
