#pragma once
// Stored settings: integers (and texts) by key, kept in one file in the config folder
// ("settings.json" under Paths::ConfigDir()), read when first used and written atomically on Save
// or SaveChanges (a side file is written, flushed and renamed over the old one). They outlive
// scenes and runs.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace engine {

class Settings {
 public:
  [[nodiscard]] static int GetInt(const std::string& key, int defaultValue = 0);
  static void SetInt(const std::string& key, int value);
  [[nodiscard]] static std::string GetString(const std::string& key,
                                             const std::string& defaultValue = "");
  static void SetString(const std::string& key, const std::string& value);
  [[nodiscard]] static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  /// Writes the settings file now. Returns false (with an error line) when it cannot be written;
  /// the previous file is then left as it was.
  static bool Save();
  /// Writes the settings file if a value changed since it was last written or tried: the game
  /// calls it after every frame and at quit, so the level reached is kept even if the run ends
  /// without a quit. A failure is logged once (until a later write succeeds) and not retried
  /// until the next change; returns false when the write failed.
  static bool SaveChanges();
  /// Every stored integer and text, for the state dump.
  [[nodiscard]] static std::map<std::string, std::string> All();
  /// Forgets what is in memory so the next use reads the file again (a restart, in tests).
  static void Reload();
};

}  // namespace engine
