// hopfill-save: the game's save files from the command line.
//
//   hopfill-save name ASSET          the save file name of an asset name
//   hopfill-save encrypt IN OUT      IN sealed into the container OUT
//   hopfill-save decrypt IN OUT      the payload of the container IN written to OUT
//   hopfill-save set ASSET VALUE     saves a counter (or level progression) as the game would
//   hopfill-save get ASSET           loads and prints it (the level results: each won level's best)
//   hopfill-save list                each known asset, its save file and its value
//
// It reads the same settings and folders as the game (--data, --save-dir, the pass phrase
// setting and HOPFILL_SAVE_PASSPHRASE). ASSET is an asset the data folder defines. get, set and
// list hold the save folder's lock for the command, waiting a short while for another run to end.
// Failures print the error, naming its file, and exit with status 1 (2 for a usage error or an
// unknown asset, 3 for a data file the game refuses too).
#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

#include "engine/engine_types.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/data/data_loader.hpp"
#include "engine/data/json_reader.hpp"
#include "engine/io/paths.hpp"
#include "game/progress/level_results.hpp"
#include "game/progress/progress_types.hpp"
#include "game/save/encryption.hpp"
#include "game/save/pass_phrase.hpp"
#include "game/save/resource.hpp"
#include "game/save/save_folder_lock.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* kAssetFolder = "save/assets";
/// How long a command waits for another run (a game, another command) to leave the save folder.
constexpr std::chrono::seconds kLockWait{3};
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitBadData = 3;  // a data file the game refuses too

/// The data files that may define save assets: those the game loads (the asset index
/// "assets.json", else everything under assets/), and save/assets/. An index the game refuses is
/// refused here too (DataFileError).
std::vector<std::string> CandidateAssetFiles(engine::DataLoader& loader) {
  const fs::path data = loader.DataDir();
  std::vector<std::string> files = loader.AssetFiles();
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(data / kAssetFolder, ec)) {
    if (e.is_regular_file() && e.path().extension() == ".json") {
      files.push_back(fs::relative(e.path(), data).generic_string());
    }
  }
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  return files;
}

/// The type a data asset file names, "" when it names none. A file the game would refuse as JSON
/// (or cannot read) is refused as the game refuses it, with its place in the file.
std::string AssetType(const engine::DataLoader& loader, const std::string& file) {
  std::string text, reason;
  if (!engine::ReadRegularFile(loader.Resolve(file), text, reason)) {
    throw engine::DataFileError(file + ": " + reason);
  }
  const auto doc = engine::ParseJsonStrict(text, file);
  if (!doc.is_object() || !doc.contains("type") || !doc["type"].is_string()) return "";
  return doc["type"].get<std::string>();
}

bool IsSaveType(const std::string& type) {
  return type == "Resource" || type == "LevelProgression" || type == "LevelResults";
}

/// The data files of the save assets the data folder defines, relative to it.
std::vector<std::string> SaveAssetFiles(engine::DataLoader& loader) {
  std::vector<std::string> files;
  for (const std::string& f : CandidateAssetFiles(loader)) {
    if (engine::DataLoader::SafeRelativePath(f) && IsSaveType(AssetType(loader, f))) {
      files.push_back(f);
    }
  }
  return files;
}

/// An asset's name: its data file's name without folder and extension.
std::string AssetNameOf(const std::string& file) { return fs::path(file).stem().string(); }

/// Warnings the store wrote (a damaged or unreadable save, a folder that cannot be locked) go
/// to standard error, after the file they concern when there is one.
void ShowWarnings(const std::string& file = "") {
  for (const auto& line : engine::Log::Lines()) {
    if (line.level == engine::LogLevel::Info) continue;
    std::cerr << "hopfill-save: " << (file.empty() ? "" : file + ": ") << line.text << "\n";
  }
  engine::Log::Clear();
}

/// The save assets the data folder defines, loaded (and so enabled, reading their saves) the
/// way the game loads them. Only the save types are registered, so the tool does not depend on
/// the rest of the game's types.
class Store {
 public:
  Store() {
    engine::RegisterEngineTypes(registry_);
    hopfill::RegisterSaveTypes(registry_);
    hopfill::RegisterProgressTypes(registry_);
    const fs::path data = engine::Paths::DataDir();
    loader_ = std::make_unique<engine::DataLoader>(engine_, registry_, data.string());
    ShowWarnings();
    for (const std::string& f : SaveAssetFiles(*loader_)) {
      auto& asset = dynamic_cast<hopfill::Saveable&>(loader_->LoadAsset(f));
      ShowWarnings(asset.FilePath());  // what its load found, after its save file's path
    }
  }

  [[nodiscard]] engine::DataLoader& Loader() { return *loader_; }

  std::vector<hopfill::Saveable*> Known() {
    std::vector<hopfill::Saveable*> out;
    for (auto& [key, asset] : engine_.Assets()) {
      if (auto* s = dynamic_cast<hopfill::Saveable*>(asset.get())) out.push_back(s);
    }
    return out;
  }

  /// The asset of that name; the caller has checked that the data folder defines it.
  hopfill::Saveable& Find(const std::string& name) {
    for (hopfill::Saveable* s : Known()) {
      if (s->AssetName() == name) return *s;
    }
    throw std::logic_error("no save asset " + name);
  }

 private:
  engine::Engine engine_;
  engine::TypeRegistry registry_;
  std::unique_ptr<engine::DataLoader> loader_;
};

/// Each won level's best, a line a level: "level 3: 7 moves, 2 stars".
std::string ResultLines(const hopfill::LevelResults& results) {
  if (results.All().empty()) return "(no level won yet)\n";
  std::string lines;
  for (const auto& [level, best] : results.All()) {
    lines += "level " + std::to_string(level) + ": " + std::to_string(best.moves) +
             (best.moves == 1 ? " move, " : " moves, ") + std::to_string(best.stars) +
             (best.stars == 1 ? " star\n" : " stars\n");
  }
  return lines;
}

/// What `get` prints: a counter's or a progression's value, or the results' lines.
std::string ValueText(hopfill::Saveable& s) {
  if (auto* r = dynamic_cast<hopfill::Resource*>(&s)) return std::to_string(r->Amount()) + "\n";
  if (auto* p = dynamic_cast<hopfill::LevelProgression*>(&s)) {
    return std::to_string(p->CurrentLevel()) + "\n";
  }
  return ResultLines(dynamic_cast<hopfill::LevelResults&>(s));
}

/// The value column of `list`: the value, or how many levels the results hold.
std::string ListedValue(hopfill::Saveable& s) {
  if (auto* results = dynamic_cast<hopfill::LevelResults*>(&s)) {
    const std::size_t won = results->All().size();
    return std::to_string(won) + (won == 1 ? " level won" : " levels won");
  }
  std::string value = ValueText(s);
  value.pop_back();
  return value;
}

/// Refuses (exit 2) an asset the data folder does not define, listing those it does; 0 if known.
int CheckKnown(const std::string& asset) {
  const fs::path data = engine::Paths::DataDir();
  engine::Engine engine;
  engine::TypeRegistry registry;
  engine::DataLoader loader(engine, registry, data.string());
  std::vector<std::string> names;
  for (const std::string& f : SaveAssetFiles(loader)) names.push_back(AssetNameOf(f));
  if (std::find(names.begin(), names.end(), asset) != names.end()) return 0;
  std::cerr << "hopfill-save: the data folder " << data.string() << " defines no save asset \""
            << asset << "\"; the known ones are: ";
  if (names.empty()) std::cerr << "(none)";
  for (std::size_t i = 0; i < names.size(); ++i) std::cerr << (i ? ", " : "") << names[i];
  std::cerr << "\n";
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"The game's save files: names, containers and counters"};
  cli.require_subcommand(1);
  std::string dataDir, saveDir;
  cli.add_option("--data", dataDir, "The data folder (default: HOPFILL_DATA_DIR, else ./data)");
  cli.add_option("--save-dir", saveDir,
                 "Where save files are (default: HOPFILL_SAVE_DIR, else XDG data home)");

  std::string asset, in, out, valueText;
  auto* name = cli.add_subcommand("name", "Print the save file name of an asset name");
  name->add_option("ASSET", asset)->required();
  auto* encrypt = cli.add_subcommand("encrypt", "Seal the file IN into the container OUT");
  encrypt->add_option("IN", in)->required();
  encrypt->add_option("OUT", out)->required();
  auto* decrypt = cli.add_subcommand("decrypt", "Write the payload of the container IN to OUT");
  decrypt->add_option("IN", in)->required();
  decrypt->add_option("OUT", out)->required();
  auto* set = cli.add_subcommand("set", "Save VALUE as the asset's value, as the game would");
  set->add_option("ASSET", asset)->required();
  set->add_option("VALUE", valueText, "A 32-bit integer, in decimal")->required();
  auto* get = cli.add_subcommand("get", "Load and print the asset's value");
  get->add_option("ASSET", asset)->required();
  (void)cli.add_subcommand("list", "Show each known asset, its save file and its value");

  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e) == 0 ? 0 : kExitUsage;  // --help, or a usage error
  }
  // Read here rather than by the library, which also takes "0x10", " 7" or "1e3" as numbers.
  std::int32_t wanted = 0;
  if (*set) {
    const char* end = valueText.data() + valueText.size();
    const auto [stop, ec] = std::from_chars(valueText.data(), end, wanted);
    if (ec != std::errc() || stop != end) {
      std::cerr << "hopfill-save: VALUE must be a 32-bit integer written in decimal, from "
                << INT32_MIN << " to " << INT32_MAX << " (not \"" << valueText << "\")\n";
      return kExitUsage;
    }
  }
  if (!dataDir.empty()) engine::Paths::SetDataDir(dataDir);
  if (!saveDir.empty()) engine::Paths::SetPersistentDataDir(saveDir);
  engine::Log::SetStderrEnabled(false);

  try {
    const std::string& password = hopfill::Saveable::Password();
    if ((*name || *set || *get)) {
      if (const int code = CheckKnown(asset); code != 0) return code;
    }
    if (*name) {
      std::cout << hopfill::Saveable::FileNameFor(asset) << "\n";
    } else if (*encrypt || *decrypt) {
      try {
        if (*encrypt) {
          hopfill::Encryption::EncryptFileAtomically(in, out, password);
        } else {
          hopfill::Encryption::DecryptFileAtomically(in, out, password);
        }
      } catch (const std::system_error&) {
        throw;  // names its file already
      } catch (const std::invalid_argument& e) {
        std::cerr << "hopfill-save: " << e.what() << "\n";
        return kExitUsage;
      } catch (const hopfill::CipherError& e) {
        throw std::runtime_error(in + " is not a save container: " + e.what());
      } catch (const hopfill::CryptoHelpException& e) {
        throw std::runtime_error(in + ": " + e.what() +
                                 " (not a save container under this pass phrase, or a damaged one)");
      } catch (const std::exception& e) {
        throw std::runtime_error(in + ": " + e.what());
      }
    } else {
      // get, set and list: the folder is this command's while it runs.
      const std::string folder = engine::Paths::PersistentDataDir();
      const auto lock = hopfill::SaveFolderLock::Acquire(folder, kLockWait);
      if (lock.Busy()) {
        std::cerr << "hopfill-save: the save folder " << folder
                  << " is in use by another game or hopfill-save; try again when it ends\n";
        return kExitFailure;
      }
      ShowWarnings();  // a folder that cannot be locked is read as it is
      Store store;
      if (*set || *get) {
        hopfill::Saveable& s = store.Find(asset);
        if (*set && dynamic_cast<hopfill::LevelResults*>(&s)) {
          std::cerr << "hopfill-save: " << asset
                    << " keeps each won level's best and takes no single value; to forget every "
                       "result, delete its save file "
                    << s.FilePath() << "\n";
          return kExitUsage;
        }
        if (*set) {
          const std::int32_t value = wanted;
          if (auto* r = dynamic_cast<hopfill::Resource*>(&s)) {
            r->SetAmount(value);
            if (r->Amount() != value) {
              std::cerr << "hopfill-save: " << asset << " keeps values from " << r->Minimum()
                        << " to " << r->Maximum() << ": stored " << r->Amount() << ", not "
                        << value << "\n";
            }
          } else {
            dynamic_cast<hopfill::LevelProgression&>(s).SetCurrentLevel(value);
          }
          ShowWarnings(s.FilePath());
        }
        std::cout << ValueText(s);
      } else {
        for (hopfill::Saveable* s : store.Known()) {
          std::error_code ec;
          const bool saved = fs::exists(s->FilePath(), ec);
          std::cout << s->AssetName() << "\t" << fs::path(s->FilePath()).filename().string() << "\t"
                    << ListedValue(*s) << (saved ? "" : "\t(no save file: the data folder's value)")
                    << "\n";
        }
      }
    }
  } catch (const engine::DataFileError& e) {
    ShowWarnings();
    std::cerr << "hopfill-save: " << e.what() << "\n";
    return kExitBadData;
  } catch (const std::exception& e) {
    ShowWarnings();
    std::cerr << "hopfill-save: " << e.what() << "\n";
    return kExitFailure;
  }
  return 0;
}
