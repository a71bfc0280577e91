/*
 * Keeps one log state for the whole program, built on first use, behind the static Log calls.
 * Write is the path of each new line: it makes room in the kept list, stores the line, then passes
 * it to standard error if enabled and at or above the threshold, and to the file if one is set.
 * SetFile can also replay the kept lines into a new file.
 */
#include "engine/core/log.hpp"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <deque>
#include <memory>

namespace engine {
namespace {

struct LogState {
  std::vector<LogLine> lines;
  std::size_t capacity = 1'000'000;
  bool toStderr = true;
  LogLevel stderrLevel = LogLevel::Warning;
  std::shared_ptr<spdlog::logger> err;
  std::shared_ptr<spdlog::logger> file;
  std::string fileFailure;

  LogState() {
    err = std::make_shared<spdlog::logger>("hopfill-stderr",
                                           std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    err->set_pattern("[%l] %v");
    // Write applies stderrLevel itself, so the logger must let info lines through.
    err->set_level(spdlog::level::info);
  }
};

LogState& State() {
  static LogState state;
  return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warning: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
  }
  return spdlog::level::info;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  if (s.lines.size() >= s.capacity && !s.lines.empty()) {
    // Dropping half at once keeps the costly shift rare: at the default cap, the write that finds
    // 1,000,000 lines drops the oldest 500,000 and ends with 500,001.
    s.lines.erase(s.lines.begin(), s.lines.begin() + static_cast<long>(s.lines.size() / 2));
  }
  s.lines.push_back({level, std::string(text)});
  // The text goes in as an argument, so braces in it are not read as a format.
  if (s.toStderr && level >= s.stderrLevel) s.err->log(ToSpd(level), "{}", text);
  if (s.file) {
    s.file->log(ToSpd(level), "{}", text);
    s.file->flush();
  }
}

const std::vector<LogLine>& Log::Lines() { return State().lines; }
void Log::Clear() { State().lines.clear(); }
void Log::SetStderrEnabled(bool enabled) { State().toStderr = enabled; }
void Log::SetStderrLevel(LogLevel least) { State().stderrLevel = least; }
LogLevel Log::StderrLevel() { return State().stderrLevel; }
std::string Log::FileFailure() { return State().fileFailure; }
void Log::SetCapacity(std::size_t maxLines) { State().capacity = maxLines == 0 ? 1 : maxLines; }

bool Log::SetFile(const std::string& path, bool withKeptLines) {
  LogState& s = State();
  s.fileFailure.clear();
  if (path.empty()) {
    s.file.reset();
    return true;
  }
  try {
    // The sink opens the file here, appending, and throws on failure; s.file is replaced only
    // later, so the previous file stays in use.
    auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, false);
    auto logger = std::make_shared<spdlog::logger>("hopfill-file", sink);
    logger->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
    // The library's own handler prints every failure to standard error and goes on: the first
    // is kept instead, for the run to report once.
    logger->set_error_handler([](const std::string& message) {
      if (State().fileFailure.empty()) State().fileFailure = message;
    });
    s.file = std::move(logger);
    if (withKeptLines) {
      // Kept lines hold no time, so the file stamps them with the time of this replay.
      for (const LogLine& line : s.lines) s.file->log(ToSpd(line.level), "{}", line.text);
      s.file->flush();
    }
    return true;
  } catch (const spdlog::spdlog_ex&) {
    return false;
  }
}

}  // namespace engine
