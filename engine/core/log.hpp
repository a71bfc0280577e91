#pragma once
// The engine's log: info, warning and error lines sent to sinks (standard error, a file) and kept
// in memory, oldest first, so tests can read them and the state dump can list them. Standard
// error shows warnings and errors only unless asked for more (the game's --verbose); the file and
// the kept lines always get every line.
//
//   engine::Log::Info("dash");
//   engine::Log::Warning("{} unmatched pixels in {}", n, file);
#include <fmt/format.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

[[nodiscard]] std::string_view LogLevelName(LogLevel level);  // "info", "warning", "error"

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void Write(LogLevel level, std::string_view text);

  template <typename... Args>
  static void Info(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
  }
  template <typename... Args>
  static void Warning(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
  }
  template <typename... Args>
  static void Error(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
  }

  /// Every line written since the last Clear, oldest first.
  [[nodiscard]] static const std::vector<LogLine>& Lines();
  /// Forgets the kept lines (tests call it between cases).
  static void Clear();
  /// Whether lines also go to standard error (on by default, off in tests that expect noise).
  static void SetStderrEnabled(bool enabled);
  /// The least level that reaches standard error (= LogLevel::Warning): a player's terminal is
  /// not a debug console. Info lines still go to the file and the kept lines.
  static void SetStderrLevel(LogLevel least);
  [[nodiscard]] static LogLevel StderrLevel();
  /// Also appends every line to `path`, first the lines kept so far when `withKeptLines`; an
  /// empty path stops writing to a file. Returns false (and keeps the previous file) when the
  /// file cannot be opened.
  static bool SetFile(const std::string& path, bool withKeptLines = false);
  /// Why a line could not be written to the file (a full disk), from the first such failure
  /// since SetFile; "" while every line was written. Lines go on to the kept lines and standard
  /// error all the same.
  [[nodiscard]] static std::string FileFailure();
  /// The kept lines are capped so a long run cannot grow without bound; the oldest go first.
  static void SetCapacity(std::size_t maxLines);
};

}  // namespace engine
