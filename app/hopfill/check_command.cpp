#include "app/hopfill/check_command.hpp"

#include <filesystem>
#include <iostream>
#include <optional>

#include "app/hopfill/options.hpp"
#include "engine/core/log.hpp"
#include "engine/data/data_loader.hpp"
#include "game/tools/level_check.hpp"

namespace hopfill::app {

namespace fs = std::filesystem;

namespace {

// The file as the loader names it: relative to the data folder, which it must lie in. A path
// that exists is taken as it is; otherwise it is a name relative to the data folder.
std::optional<std::string> InDataFolder(const std::string& file, const std::string& dataDir) {
  std::error_code ec;
  // `path` has its links followed already (all but a last one that cannot be).
  const auto relative = [&](const fs::path& path) -> std::optional<std::string> {
    std::error_code rec;
    const fs::path rel = path.lexically_relative(fs::weakly_canonical(dataDir, rec));
    if (rec || rel.empty() || *rel.begin() == "..") return std::nullopt;
    return rel.generic_string();
  };
  if (fs::exists(file, ec)) return relative(fs::weakly_canonical(file, ec));
  // A link that cannot be followed (a loop, or one to nothing) is still a name in its folder:
  // the loader says what is wrong with it.
  if (fs::is_symlink(fs::symlink_status(file, ec))) {
    const fs::path p = fs::absolute(file, ec);
    return relative(fs::weakly_canonical(p.parent_path(), ec) / p.filename());
  }
  // Anything there, a folder or a pipe too: the loader names what it is.
  if (engine::DataLoader::SafeRelativePath(file) &&
      fs::exists(fs::symlink_status(fs::path(dataDir) / file, ec))) {
    return file;
  }
  return std::nullopt;
}

}  // namespace

int RunLevelCheck(const std::string& dataDir, const std::string& file) {
  std::string scene;
  if (!file.empty()) {
    const auto rel = InDataFolder(file, dataDir);
    if (!rel) {
      std::cerr << "hopfill: --check " << file << " is not a scene file inside the data folder "
                << dataDir << "\n";
      return kExitUsage;
    }
    scene = *rel;
  }
  // Building the scenes logs what the game would log while playing; the checker's own lines
  // say it once, with where.
  engine::Log::SetStderrEnabled(false);
  const LevelCheckReport report = CheckLevels(dataDir, scene);
  engine::Log::SetStderrEnabled(true);
  for (const LevelProblem& p : report.problems) std::cout << p.line << "\n";
  const std::size_t n = report.problems.size();
  std::cerr << "hopfill --check: " << report.scenesChecked << " game scene"
            << (report.scenesChecked == 1 ? "" : "s") << " checked, "
            << (n == 0 ? std::string("no problems") : std::to_string(n) + (n == 1 ? " problem" : " problems"))
            << "\n";
  return n == 0 ? kExitOk : kExitBadData;
}

}  // namespace hopfill::app
