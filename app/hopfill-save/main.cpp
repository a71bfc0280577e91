// hopfill-save: the game's save files from the command line.
//
//   hopfill-save name ASSET          the save file name of an asset name
//   hopfill-save encrypt IN OUT      IN sealed into the container OUT
//   hopfill-save decrypt IN OUT      the payload of the container IN written to OUT
//   hopfill-save set ASSET VALUE     saves a counter (or level progression) as the game would
//   hopfill-save get ASSET           loads and prints it
//   hopfill-save list                each known asset, its save file and its value
//
// It reads the same settings and folders as the game (--data, --save-dir, the pass phrase
// setting and HOPFILL_SAVE_PASSPHRASE). A name the data folder does not define is a counter with
// the default bounds. Failures print the error and exit with status 1 (2 for a usage error).
#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <iostream>
#include <memory>
#include <system_error>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/io/data_loader.hpp"
#include "engine/io/paths.hpp"
#include "game/save/encryption.hpp"
#include "game/save/pass_phrase.hpp"
#include "game/save/resource.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* kAssetFolder = "save/assets";

/// The data files that may define save assets: those of the data folder's asset index
/// ("assets.json"), everything under assets/, and save/assets/.
std::vector<std::string> CandidateAssetFiles(const fs::path& data) {
  std::vector<std::string> files;
  std::error_code ec;
  std::ifstream index(data / "assets.json");
  if (index) {
    const auto doc = nlohmann::json::parse(index, nullptr, false);
    if (doc.is_object() && doc.contains("assets") && doc["assets"].is_array()) {
      for (const auto& f : doc["assets"]) {
        if (f.is_string()) files.push_back(f.get<std::string>());
      }
    }
  }
  for (const char* folder : {"assets", kAssetFolder}) {
    for (const auto& e : fs::recursive_directory_iterator(data / folder, ec)) {
      if (e.is_regular_file() && e.path().extension() == ".json") {
        files.push_back(fs::relative(e.path(), data).generic_string());
      }
    }
  }
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  return files;
}

/// The type a data asset file names, "" when it is not one.
std::string AssetType(const fs::path& file) {
  std::ifstream in(file);
  const auto doc = nlohmann::json::parse(in, nullptr, false);
  if (!doc.is_object() || !doc.contains("type") || !doc["type"].is_string()) return "";
  return doc["type"].get<std::string>();
}

/// The save assets the data folder defines, loaded (and so enabled, reading their saves) the
/// way the game loads them. Only the save types are registered, so the tool does not depend on
/// the rest of the game's types.
class Store {
 public:
  Store() {
    engine::RegisterEngineTypes(registry_);
    hopfill::RegisterSaveTypes(registry_);
    const fs::path data = engine::Paths::DataDir();
    loader_ = std::make_unique<engine::DataLoader>(engine_, registry_, data.string());
    for (const std::string& f : CandidateAssetFiles(data)) {
      if (!engine::DataLoader::SafeRelativePath(f)) continue;
      const std::string type = AssetType(data / f);
      if (type == "Resource" || type == "LevelProgression") (void)loader_->LoadAsset(f);
    }
  }

  std::vector<hopfill::Saveable*> Known() {
    std::vector<hopfill::Saveable*> out;
    for (auto& [key, asset] : engine_.Assets()) {
      if (auto* s = dynamic_cast<hopfill::Saveable*>(asset.get())) out.push_back(s);
    }
    return out;
  }

  /// The asset of that name, or a new counter with the default bounds.
  hopfill::Saveable& Find(const std::string& name) {
    for (hopfill::Saveable* s : Known()) {
      if (s->AssetName() == name) return *s;
    }
    auto counter = std::make_unique<hopfill::Resource>();
    counter->SetName(name);
    return dynamic_cast<hopfill::Saveable&>(engine_.AddAsset("hopfill-save:" + name, std::move(counter)));
  }

 private:
  engine::Engine engine_;
  engine::TypeRegistry registry_;
  std::unique_ptr<engine::DataLoader> loader_;
};

std::int32_t ValueOf(hopfill::Saveable& s) {
  if (auto* r = dynamic_cast<hopfill::Resource*>(&s)) return r->Amount();
  return dynamic_cast<hopfill::LevelProgression&>(s).CurrentLevel();
}

/// Warnings the store wrote (a damaged or unreadable save) go to standard error.
void ShowWarnings() {
  for (const auto& line : engine::Log::Lines()) {
    if (line.level != engine::LogLevel::Info) std::cerr << "hopfill-save: " << line.text << "\n";
  }
  engine::Log::Clear();
}

/// After a container failed its checks, OUT (already opened and written by the streaming reader)
/// may hold bytes that failed the digest: nobody should mistake them for a payload. A failure to
/// open or read a file never reaches here, so an OUT the reader did not touch is never removed.
void RemoveUnverifiedOutput(const std::string& in, const std::string& out) {
  std::error_code ignored;
  if (fs::exists(out, ignored) && !fs::equivalent(in, out, ignored)) fs::remove(out, ignored);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"The game's save files: names, containers and counters"};
  cli.require_subcommand(1);
  std::string dataDir, saveDir;
  cli.add_option("--data", dataDir, "The data folder (default: HOPFILL_DATA_DIR, else ./data)");
  cli.add_option("--save-dir", saveDir,
                 "Where save files are (default: HOPFILL_SAVE_DIR, else XDG data home)");

  std::string asset, in, out;
  std::int32_t value = 0;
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
  set->add_option("VALUE", value)->required();
  auto* get = cli.add_subcommand("get", "Load and print the asset's value");
  get->add_option("ASSET", asset)->required();
  auto* list = cli.add_subcommand("list", "Show each known asset, its save file and its value");

  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e) == 0 ? 0 : 2;  // --help, or a usage error
  }
  if (!dataDir.empty()) engine::Paths::SetDataDir(dataDir);
  if (!saveDir.empty()) engine::Paths::SetPersistentDataDir(saveDir);
  engine::Log::SetStderrEnabled(false);

  try {
    const std::string& password = hopfill::Saveable::Password();
    if (*name) {
      std::cout << hopfill::Saveable::FileNameFor(asset) << "\n";
    } else if (*encrypt) {
      hopfill::Encryption::EncryptFile(in, out, password);
    } else if (*decrypt) {
      try {
        hopfill::Encryption::DecryptFile(in, out, password);
      } catch (const hopfill::CryptoHelpException&) {
        RemoveUnverifiedOutput(in, out);
        throw;
      } catch (const hopfill::CipherError&) {
        RemoveUnverifiedOutput(in, out);
        throw;
      }
    } else if (*set || *get) {
      Store store;
      hopfill::Saveable& s = store.Find(asset);
      if (*set) {
        if (auto* r = dynamic_cast<hopfill::Resource*>(&s)) {
          r->SetAmount(value);
        } else {
          dynamic_cast<hopfill::LevelProgression&>(s).SetCurrentLevel(value);
        }
      }
      ShowWarnings();
      std::cout << ValueOf(s) << "\n";
    } else if (*list) {
      Store store;
      ShowWarnings();
      for (hopfill::Saveable* s : store.Known()) {
        const bool saved = fs::exists(s->FilePath());
        std::cout << s->AssetName() << "\t" << fs::path(s->FilePath()).filename().string() << "\t"
                  << ValueOf(*s) << (saved ? "" : "\t(no save file: the data folder's value)")
                  << "\n";
      }
    }
  } catch (const std::exception& e) {
    ShowWarnings();
    std::cerr << "hopfill-save: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
