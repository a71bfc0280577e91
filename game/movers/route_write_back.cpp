#include "game/movers/route_write_back.hpp"

#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "engine/data/data_loader.hpp"
#include "engine/data/json_splice.hpp"
#include "engine/io/paths.hpp"
#include "game/movers/recorded_player.hpp"

namespace hopfill {
namespace {

struct Recovered {
  std::string content;
  std::string where;  // the recovery file, or why there is none
};

struct WriteBackState {
  int failures = 0;
  // A route that failed at quit is tried again when its object is destroyed: the same route
  // is kept once and counted once.
  std::map<const RecordedPlayer*, Recovered> recovered;
};

WriteBackState& State() {
  static WriteBackState state;
  return state;
}

/// Letters, digits, '-' and '_' of `text`, the rest as '_': a file name from a scene or object
/// name that may hold anything.
std::string FileNamePart(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_';
    out += plain ? c : '_';
  }
  return out.empty() ? "_" : out;
}

/// Keeps the route in a file of its own in the save folder; says where (or why it could not).
std::string KeepRoute(const engine::DataLoader& loader, RecordedPlayer& player,
                      const std::string& sceneFile) {
  engine::WriteContext ctx(loader.Registry(), nullptr);
  engine::Json fields = engine::Json::object();
  if (loader.Registry().TypeOf(player) != nullptr) {
    const engine::Json all = loader.Registry().WriteComponent(player, ctx);
    fields["recordedStages"] = all.value("recordedStages", engine::Json::array());
  }
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  doc["scene"] = sceneFile;
  doc["object"] = player.Object().Transform().Path();
  doc["type"] = "RecordedPlayer";
  doc["fields"] = nlohmann::ordered_json::parse(fields.dump());
  const std::string content = engine::FormatJson(doc, 0) + "\n";
  WriteBackState& state = State();
  if (auto it = state.recovered.find(&player); it != state.recovered.end() &&
                                               it->second.content == content) {
    return it->second.where;
  }
  ++state.failures;
  const std::string dir = engine::Paths::PersistentDataDir() + "/recovered-routes";
  const auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  const std::string path =
      fmt::format("{}/{}-{}-{}.json", dir,
                  FileNamePart(std::filesystem::path(sceneFile).stem().string()),
                  FileNamePart(player.Object().Name()), stamp);
  std::string error, where;
  if (!engine::Paths::EnsureDir(dir)) {
    where = "and it could not be kept: the folder " + dir + " cannot be made";
  } else if (!engine::WriteFileAtomically(path, content, error)) {
    where = "and it could not be kept: " + error;
  } else {
    where = "the route is kept in " + path;
  }
  state.recovered[&player] = Recovered{content, where};
  return where;
}

}  // namespace

void InstallRouteWriteBack(engine::DataLoader& loader,
                           std::function<void(const std::string&)> saved) {
  RecordedPlayer::SetRouteSaver([&loader, saved = std::move(saved)](RecordedPlayer& player) {
    const std::string file = loader.ActiveSceneFile();
    try {
      if (file.empty()) throw std::runtime_error("the scene was not read from a data file");
      loader.WriteBackComponent(player, file);
    } catch (const std::exception& e) {
      // The recording must not be lost with the failed write: keep it where the player can
      // find it, and say where in the error line.
      throw std::runtime_error(std::string(e.what()) + "; " + KeepRoute(loader, player, file));
    }
    State().recovered.erase(&player);
    if (saved) saved(player.Object().Name() + ": recorded route saved into " + file);
  });
}

int FailedRouteWriteBacks() { return State().failures; }

}  // namespace hopfill
