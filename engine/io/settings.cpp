/*
 * Keeps one process-wide table of integers and texts in memory, backed by a JSON file. Each public
 * call takes the store's mutex; all but SaveChanges and Reload then go through EnsureLoaded, so
 * the first use reads the file. Setters and deletions touch only memory and raise a revision
 * number when something really changes; Save and SaveChanges hand the whole table to WriteStore. A
 * file that cannot be read, or that is damaged and cannot be moved aside, blocks writing until
 * Reload leads to a fresh read.
 */
#include "engine/io/settings.hpp"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>
#include <variant>

#include "engine/core/log.hpp"
#include "engine/data/json_reader.hpp"
#include "engine/io/paths.hpp"

namespace engine {
namespace {

constexpr const char* kFileName = "settings.json";
constexpr const char* kBadSuffix = ".bad";

using Value = std::variant<int, std::string>;

struct Store {
  std::mutex mutex;
  bool loaded = false;
  std::string file;  // where the values were read from, and where Save writes them
  // Set when a file is there but could not be read or moved aside: writing over it would lose
  // whatever the player had, so Save refuses until it is dealt with.
  std::string blockedReason;
  std::map<std::string, Value> values;
  // Every change raises `revision`; SaveChanges writes when it differs from `savedRevision`.
  std::uint64_t revision = 0;
  // Brought level with `revision` before a write is tried, so a failed write counts as done until
  // the next change.
  std::uint64_t savedRevision = 0;
  bool failureReported = false;  // SaveChanges has said that the file cannot be written
};

Store& TheStore() {
  static Store s;
  return s;
}

/// Parses the file's text into `out`; throws DataFileError naming the file and the place.
void ParseInto(const std::string& text, const std::string& file,
               std::map<std::string, Value>& out) {
  const nlohmann::json doc = ParseJsonStrict(text, file);
  // Always throws, so the code after a call to it runs only for good values. A message starts like
  // "FILE:3:12 (/level): ", without the line and column when the place is not found.
  auto refuse = [&](const std::string& pointer, const std::string& what) {
    std::string where = file;
    if (auto loc = LocateJson(text, pointer)) {
      where += ":" + std::to_string(loc->line) + ":" + std::to_string(loc->column);
    }
    throw DataFileError(where + " (" + (pointer.empty() ? "/" : pointer) + "): " + what);
  };
  if (!doc.is_object()) refuse("", "expected an object of settings");
  for (const auto& [key, v] : doc.items()) {
    const std::string at = (nlohmann::json::json_pointer() / key).to_string();
    if (v.is_string()) {
      out[key] = v.get<std::string>();
    } else if (v.is_number_integer()) {
      // The JSON library parses non-negative integers as unsigned, so each kind is compared in its
      // own type before the cast. With a 32-bit int (at most 2147483647), 3000000000 fails the
      // first test and -3000000000 the second.
      if (v.is_number_unsigned()
              ? v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max())
              : (v.get<std::int64_t>() < std::numeric_limits<int>::min() ||
                 v.get<std::int64_t>() > std::numeric_limits<int>::max())) {
        refuse(at, "the integer is out of range");
      }
      out[key] = v.is_number_unsigned() ? static_cast<int>(v.get<std::uint64_t>())
                                        : static_cast<int>(v.get<std::int64_t>());
    } else {
      // Fractions, booleans, null and nested values end here; one of them refuses the whole file,
      // not just its key.
      refuse(at, std::string("expected an integer or a text, found ") + v.type_name());
    }
  }
}

/// Reads the file the first time settings are used (or after Reload). Caller holds the mutex.
void EnsureLoaded(Store& s) {
  if (s.loaded) return;
  // Set before reading, so a failed read is not tried and logged again at each call; the store
  // then starts out empty.
  s.loaded = true;
  s.values.clear();
  s.blockedReason.clear();
  s.file = Paths::ConfigDir() + "/" + kFileName;

  std::string text, reason;
  bool missing = false;
  if (!ReadRegularFile(s.file, text, reason, kMaxDataFileBytes, &missing)) {
    // No blocked reason is set, so the first save can create the file.
    if (missing) return;  // a first run
    s.blockedReason = "it exists but cannot be read";
    Log::Error(
        "Cannot read settings file {} ({}); starting with no settings and not saving over it",
        s.file, reason);
    return;
  }
  // Parsed apart from `s.values`, so an error halfway through leaves no half-read settings behind.
  std::map<std::string, Value> parsed;
  try {
    ParseInto(text, s.file, parsed);
  } catch (const DataFileError& e) {
    const std::string aside = s.file + kBadSuffix;
    // Once the file is moved, its path is free and `blockedReason` stays empty, so the next save
    // can write a new one.
    if (::rename(s.file.c_str(), aside.c_str()) == 0) {
      Log::Warning("Settings file is damaged, moved aside as {}; starting with no settings: {}",
                   aside, e.what());
    } else {
      const std::string why = std::error_code(errno, std::generic_category()).message();
      s.blockedReason = "it is damaged and could not be moved aside";
      Log::Error(
          "Settings file is damaged and could not be moved aside as {} ({}); starting with no "
          "settings and not saving over it: {}",
          aside, why, e.what());
    }
    return;
  }
  s.values = std::move(parsed);
}

/// Stores `value` under `key`; a value that differs from the stored one is a change. Caller holds
/// the mutex.
void Change(Store& s, const std::string& key, Value value) {
  auto it = s.values.find(key);
  // Values of different types are unequal: the text "5" stored over the integer 5 is a change,
  // while 5 over 5 is not and causes no write.
  if (it != s.values.end() && it->second == value) return;
  s.values[key] = std::move(value);
  ++s.revision;
}

/// Writes the file whole (a side file renamed over it); what went wrong, or empty. Caller holds
/// the mutex.
std::string WriteStore(Store& s) {
  if (!s.blockedReason.empty()) return "Not saving settings to " + s.file + ": " + s.blockedReason;
  // Starting from an object makes an empty table come out as "{}"; a default JSON value would be
  // null, which ParseInto refuses.
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& entry : s.values) {
    std::visit([&](const auto& x) { doc[entry.first] = x; }, entry.second);
  }
  const std::string folder = std::filesystem::path(s.file).parent_path().string();
  if (std::string why; !folder.empty() && !Paths::MakeDir(folder, why)) {
    return "Cannot save settings to " + s.file + ": its folder cannot be created (" + why + ")";
  }
  std::string error;
  if (!WriteFileAtomically(s.file, doc.dump(2) + "\n", error))
    return "Cannot save settings: " + error;
  return {};
}

}  // namespace

int Settings::GetInt(const std::string& key, int defaultValue) {
  Store& s = TheStore();
  const std::lock_guard lock(s.mutex);
  EnsureLoaded(s);
  const auto it = s.values.find(key);
  if (it == s.values.end()) return defaultValue;
  const int* v = std::get_if<int>(&it->second);
  // Nothing is converted: a key holding the text "7" gives the default here.
  return v ? *v : defaultValue;
}

void Settings::SetInt(const std::string& key, int value) {
  Store& s = TheStore();
  const std::lock_guard lock(s.mutex);
  EnsureLoaded(s);
  Change(s, key, Value(value));
}

std::string Settings::GetString(const std::string& key, const std::string& defaultValue) {
  Store& s = TheStore();
  const std::lock_guard lock(s.mutex);
  EnsureLoaded(s);
  const auto it = s.values.find(key);
  if (it == s.values.end()) return defaultValue;
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : defaultValue;
}

void Settings::SetString(const std::string& key, const std::string& value) {
  Store& s = TheStore();
  const std::lock_guard lock(s.mutex);
  EnsureLoaded(s);
  Change(s, key, Value(value));
}

// True for either type, so GetInt can still return its default for a key that exists as a text.
bool Settings::HasKey(const std::string& key) {
  Store& s = TheStore();
  const std::lock_guard lock(s.mutex);
  EnsureLoaded(s);
  return s.values.count(key) != 0;
}

void Settings::DeleteKey(const std::string& key) {
  Store& s = TheStore();
  const std::lock_guard lock(s.mutex);
  EnsureLoaded(s);
  if (s.values.erase(key) != 0) ++s.revision;
}

void Settings::DeleteAll() {
  Store& s = TheStore();
  const std::lock_guard lock(s.mutex);
  EnsureLoaded(s);
  if (!s.values.empty()) ++s.revision;
  s.values.clear();
}

// Writes even when no value changed, unlike SaveChanges.
bool Settings::Save() {
  Store& s = TheStore();
  const std::lock_guard lock(s.mutex);
  EnsureLoaded(s);
  s.savedRevision = s.revision;
  const std::string error = WriteStore(s);
  if (!error.empty()) Log::Error("{}", error);
  return error.empty();
}

bool Settings::SaveChanges() {
  Store& s = TheStore();
  const std::lock_guard lock(s.mutex);
  // An unloaded store has no changes, so this does not read the file. After a load, SetInt makes
  // the revisions 1 and 0 and the next call writes; they are then 1 and 1, and later calls return
  // true at once, even if that write failed.
  if (!s.loaded || s.revision == s.savedRevision) return true;
  s.savedRevision = s.revision;
  const std::string error = WriteStore(s);
  if (error.empty()) {
    s.failureReported = false;
    return true;
  }
  if (!s.failureReported) {
    s.failureReported = true;
    Log::Error("{}; the game goes on, and the settings are written again at the next change",
               error);
  }
  return false;
}

std::map<std::string, std::string> Settings::All() {
  Store& s = TheStore();
  const std::lock_guard lock(s.mutex);
  EnsureLoaded(s);
  std::map<std::string, std::string> out;
  for (const auto& [key, v] : s.values) {
    if (const int* i = std::get_if<int>(&v)) {
      out[key] = std::to_string(*i);
    } else {
      out[key] = std::get<std::string>(v);
    }
  }
  return out;
}

// Unsaved changes are dropped. Both revisions must go back to the same number: otherwise
// SaveChanges, after the next load, would take the freshly read values for a change and write
// them.
void Settings::Reload() {
  Store& s = TheStore();
  const std::lock_guard lock(s.mutex);
  s.loaded = false;
  s.values.clear();
  s.blockedReason.clear();
  s.revision = s.savedRevision = 0;
  s.failureReported = false;
}

}  // namespace engine
