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

  void CheckSceneList() {
    const std::string list = "scenes.json";
    std::string text;
    engine::Json doc;
    try {
      doc = engine::ReadJsonFile(loader_->Resolve(list), list, &text);
    } catch (const engine::DataFileError& e) {
      Add(list, e.what());
      return;
    }
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
      Add(list, fmt::format("{}: expected {{\"scenes\": [\"scenes/logo.json\", ...]}}", list));
      return;
    }
    const engine::Json& scenes = doc["scenes"];
    if (scenes.size() < 3) {
      AddAt(list, text, "/scenes",
            fmt::format("the list has {} scene{}; game scenes start at index 2 (0 is the logo "
                        "scene, 1 the loading scene)",
                        scenes.size(), scenes.size() == 1 ? "" : "s"));
    }
    for (std::size_t i = 0; i < scenes.size(); ++i) {
      const std::string pointer = fmt::format("/scenes/{}", i);
      if (!scenes[i].is_string()) {
        AddAt(list, text, pointer, "expected the file name of a scene");
        continue;
      }
      const std::string file = scenes[i].get<std::string>();
      std::error_code ec;
      if (!engine::DataLoader::SafeRelativePath(file)) {
        AddAt(list, text, pointer, fmt::format("\"{}\" is not a file name inside the data folder", file));
        continue;
      }
      if (!fs::is_regular_file(fs::path(dataDir_) / file, ec)) {
        AddAt(list, text, pointer, fmt::format("the scene {} does not exist", file));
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
  void Add(const std::string& file, std::string line) {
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
    if (sceneFile.empty()) {
      checker.CheckSceneList();
    } else {
      checker.CheckScene(sceneFile, /*game=*/true);
    }
  }
  return report;
}

}  // namespace hopfill
