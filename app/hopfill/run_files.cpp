#include "app/hopfill/run_files.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>

#include "engine/core/log.hpp"
#include "engine/data/data_loader.hpp"
#include "engine/io/paths.hpp"
#include "engine/io/replacing_file.hpp"
#include "game/save/pass_phrase.hpp"

namespace hopfill::app {
namespace {

namespace fs = std::filesystem;

struct Identity {
  dev_t device;
  ino_t inode;
  bool operator==(const Identity&) const = default;
};

/// The regular file `path` names, after following links; nullopt when there is none (a missing
/// output cannot be an input, and a device or a pipe is written into, never replaced).
std::optional<Identity> IdentityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return Identity{st.st_dev, st.st_ino};
}

void AddFilesIn(const std::string& folder, std::vector<std::string>& out) {
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec)) out.push_back(it->path().string());
  }
}

using FlagAndPath = std::pair<const char*, const std::string*>;

/// The output flags given, with their paths; "-" (standard output) is no file.
std::vector<FlagAndPath> Outputs(const Options& options) {
  const FlagAndPath all[] = {
      {"--dump", &options.dump},
      {"--record", &options.record},
      {"--log", &options.logFile},
      {"--screenshot", &options.screenshot},
  };
  std::vector<FlagAndPath> given;
  for (const FlagAndPath& o : all) {
    if (!o.second->empty() && *o.second != "-") given.push_back(o);
  }
  return given;
}

/// Where a write to `path` would land: links followed (a file not made yet is kept as named),
/// made absolute and without "." or "..". `path` itself when a link cannot be read.
std::string Destination(const std::string& path) {
  std::string error;
  const std::optional<std::string> real = engine::RealPath(path, error);
  std::error_code ec;
  const fs::path absolute = fs::absolute(real ? *real : path, ec);
  return (ec ? fs::path(real ? *real : path) : absolute).lexically_normal().string();
}

bool SameDestination(const std::string& a, const std::string& b) {
  const auto ia = IdentityOf(a), ib = IdentityOf(b);
  if (ia && ib) return ia == ib;  // hard links are one file under two names
  return Destination(a) == Destination(b);
}

}  // namespace

std::string OutputsOverEachOther(const Options& options) {
  const std::vector<FlagAndPath> outputs = Outputs(options);
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    for (std::size_t j = i + 1; j < outputs.size(); ++j) {
      if (SameDestination(*outputs[i].second, *outputs[j].second)) {
        return std::string(outputs[i].first) + " " + *outputs[i].second + " and " +
               outputs[j].first + " " + *outputs[j].second +
               " are one file: each would overwrite the other";
      }
    }
  }
  return "";
}

std::vector<std::string> FilesTheRunReads(const Options& options,
                                          const engine::DataLoader& loader) {
  std::vector<std::string> reads = loader.FilesRead();
  reads.push_back((fs::path(loader.DataDir()) / kPassPhraseFile).string());
  if (!options.input.empty()) reads.push_back(options.input);
  AddFilesIn(engine::Paths::PersistentDataDir(), reads);
  AddFilesIn(engine::Paths::ConfigDir(), reads);
  return reads;
}

std::string OutputOverAnInput(const Options& options, const std::vector<std::string>& reads) {
  for (const auto& [flag, path] : Outputs(options)) {
    const auto written = IdentityOf(*path);
    if (!written) continue;
    for (const std::string& read : reads) {
      if (IdentityOf(read) == written) {
        return std::string(flag) + " " + *path + " is " + read +
               ", which this run reads: it would be overwritten";
      }
    }
  }
  return "";
}

int PrepareRunFiles(const Options& options, const engine::DataLoader& loader) {
  std::string clash = OutputsOverEachOther(options);
  // The files a run reads are gathered (the save and settings folders walked) only when there is
  // an output that could land on one.
  if (clash.empty() && !Outputs(options).empty()) {
    clash = OutputOverAnInput(options, FilesTheRunReads(options, loader));
  }
  if (!clash.empty()) {
    std::cerr << "hopfill: " << clash << "\n";
    return kExitUsage;
  }
  if (!options.logFile.empty() && !engine::Log::SetFile(options.logFile, true)) {
    std::cerr << "hopfill: the log file " << options.logFile << " cannot be opened\n";
    return kExitUsage;
  }
  // A run killed while it replaced a data file (a route written back, the board export) left
  // its side file; no writer holds it any more.
  for (const std::string& leftover : engine::RemoveLeftoverSideFiles(loader.DataDir())) {
    engine::Log::Info("Removed {}, left by a write that was cut short", leftover);
  }
  return kExitOk;
}

int ReportLogFailure(const Options& options, int code) {
  const std::string failure = engine::Log::FileFailure();
  if (failure.empty()) return code;
  std::cerr << "hopfill: the log file " << options.logFile << " could not be written: " << failure
            << "\n";
  return code == kExitOk ? kExitFailure : code;
}

}  // namespace hopfill::app
