// The loader itself: where data files are found (and that they stay inside the data folder), how
// a refusal is worded, and what has been read. Reading, building, loading and writing back live
// in the files beside this one; none of them writes anything but write_back.cpp.
#include "engine/data/data_loader.hpp"

#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/data_loader_parts.hpp"
#include "engine/io/paths.hpp"

namespace engine {

namespace fs = std::filesystem;

namespace loader_detail {

void RequireKnownKeys(const Json& obj, const char* const* keys, std::size_t count, ReadContext& ctx,
                      const char* what) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    const std::string key = it.key();
    if (std::find_if(keys, keys + count, [&key](const char* k) { return key == k; }) !=
        keys + count)
      continue;
    std::string list;
    for (std::size_t i = 0; i < count; ++i) list += (i ? ", " : "") + std::string(keys[i]);
    ReadContext::Scope scope(ctx, key);
    ctx.Fail(fmt::format("unknown key \"{}\" in {} (expected {})", key, what, list));
  }
}

std::string ReadText(const std::string& path, const std::string& shown) {
  std::string text, reason;
  bool missing = false;
  if (!ReadRegularFile(path, text, reason, kMaxDataFileBytes, &missing)) {
    throw DataFileError(
        fmt::format("{}: {}", shown, missing ? "the file is missing or cannot be read" : reason));
  }
  return text;
}

void ShowRawNumbers(ReadContext& ctx, const std::string& text) {
  ctx.SetRawNumberLookup([&text](const std::string& pointer) -> std::optional<std::string> {
    auto loc = LocateJson(text, pointer);
    if (!loc || loc->rawNumber.empty()) return std::nullopt;
    return loc->rawNumber;
  });
}

}  // namespace loader_detail

DataLoader::DataLoader(Engine& engine, const TypeRegistry& registry, std::string dataDir)
    : engine_(&engine),
      registry_(&registry),
      dataDir_(std::move(dataDir)),
      writeResolver_(std::make_unique<CheckResolver>(*this, nullptr, "")) {}

DataLoader::~DataLoader() = default;

DataResolver& DataLoader::WriteResolver() { return *writeResolver_; }

bool DataLoader::SafeRelativePath(const std::string& relative) {
  if (relative.empty() || relative.find('\0') != std::string::npos) return false;
  const fs::path p(relative);
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  for (const auto& part : p) {
    if (part == "..") return false;
  }
  return true;
}

std::string DataLoader::Resolve(const std::string& relative) const {
  if (!SafeRelativePath(relative)) {
    throw DataFileError(fmt::format(
        "{}: a data file name must be relative to the data folder and stay inside it",
        Quoted(relative)));
  }
  const fs::path path = fs::path(dataDir_) / relative;
  // A name that stays inside the folder may still reach outside it through a symbolic link (of
  // the file or of a folder on the way, also one to a file that does not exist yet, which a
  // write would make): where the links lead must be inside too. A path that cannot be followed
  // (a loop of links) is left to the read or the write, which fails on it and names it.
  std::string error;
  const auto real = RealPath(path.string(), error);
  const auto root = RealPath(dataDir_, error);
  if (!real || !root) return path.string();
  const fs::path rel = fs::path(*real).lexically_relative(*root);
  if (rel.empty() || *rel.begin() == "..") {
    throw DataFileError(fmt::format(
        "{}: a symbolic link leads to {}, outside the data folder; a data file must stay inside it",
        relative, *real));
  }
  return path.string();
}

void DataLoader::Refuse(const std::string& file, const std::string& text,
                        const DataError& error) const {
  throw DataFileError(FormatDataError(file, text, error));
}

const DataLoader::CheckedFile* DataLoader::Checked(const std::string& file) const {
  const auto it = files_.find(file);
  return it == files_.end() ? nullptr : &it->second;
}

DataLoader::FileKind DataLoader::KindOf(const std::string& file) const {
  const auto it = kinds_.find(file);
  return it == kinds_.end() ? FileKind::None : it->second;
}

std::vector<std::string> DataLoader::WatchedFiles() const {
  std::vector<std::string> out;
  for (const auto& [file, kind] : kinds_) out.push_back(file);
  return out;
}

std::vector<std::string> DataLoader::FilesRead() const {
  std::vector<std::string> out;
  for (const std::string& file : WatchedFiles()) out.push_back((fs::path(dataDir_) / file).string());
  for (const auto& [file, image] : images_) out.push_back((fs::path(dataDir_) / file).string());
  for (const std::string& file : listsRead_) out.push_back((fs::path(dataDir_) / file).string());
  return out;
}

}  // namespace engine
