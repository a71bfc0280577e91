#pragma once
// A file written in pieces that replaces its path whole once it is complete, the way
// WriteFileAtomically (engine/io/paths.hpp) writes one text: a regular or missing file (or the
// file at the end of a chain of links) gets a side file beside it, "NAME.tmp-XXXXXX", that is
// renamed over it by Commit, so a failure or a crash at any moment leaves the previous file
// whole; "-", a device or a named pipe is written into as the pieces come; a folder or a block
// device is refused.
//
// A writer holds an advisory lock (flock) on its side file until it is renamed or removed, so
// a side file nobody holds is a killed writer's leftover: RemoveLeftoverSideFiles finds those.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  /// A side file not committed is removed: the previous file stays as it was.
  ~ReplacingFile();

  /// Opens `path` for writing; the side file gets `mode`. False, with `error` naming the file,
  /// when it cannot be written.
  [[nodiscard]] bool Open(const std::string& path, std::string& error, unsigned mode = 0600);
  [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }
  /// Appends `text`. False, with `error`, on a failure (a full disk); the side file is then
  /// removed and every later call fails.
  [[nodiscard]] bool Write(std::string_view text, std::string& error);
  /// Flushes the side file to disk and renames it over the target (then flushes the folder);
  /// for a device or a pipe, closes it. False, with `error`, when that fails.
  [[nodiscard]] bool Commit(std::string& error);

 private:
  bool Fail(const std::string& what, int err, std::string& error);
  void Abandon();

  std::string path_;    // as given, for messages
  std::string target_;  // what is replaced (a link's target)
  std::string side_;    // "" when written into directly
  int fd_ = -1;
  bool standardOutput_ = false;
};

/// The suffix of a side file before its six characters.
inline constexpr std::string_view kSideFileSuffix = ".tmp-";

/// Removes, in `folder` and the folders below it, the side files "NAME.tmp-XXXXXX" that no
/// writer holds and that were last written a few seconds ago or more (a writer that has just
/// made its file takes its lock a moment later). Returns the files removed; one that cannot be
/// removed (a read-only folder) is left without a word.
std::vector<std::string> RemoveLeftoverSideFiles(const std::string& folder);

}  // namespace engine
