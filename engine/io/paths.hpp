#pragma once
// The folders the game reads and writes, each under the game's name "hopfill":
//   data folder     the game's data/ (HOPFILL_DATA_DIR, --data), read-only to the game; by default
//                   the first data/ holding "scenes.json" found walking up from the
//                   executable's folder, else ./data
//   persistent data XDG data home, ~/.local/share/hopfill (HOPFILL_SAVE_DIR, --save-dir): saves
//   config          XDG config home, ~/.config/hopfill (HOPFILL_CONFIG_DIR, --config-dir): settings
// In the browser the data folder is the preloaded /data, and the other two lie under /persistent,
// the page's IndexedDB-backed folder (web/hopfill.js mounts and loads it before the game starts).
// A flag (Set*Dir) wins over the environment variable, which wins over the default.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Paths {
 public:
  [[nodiscard]] static std::string DataDir();
  [[nodiscard]] static std::string PersistentDataDir();
  [[nodiscard]] static std::string ConfigDir();
  static void SetDataDir(const std::string& dir);
  static void SetPersistentDataDir(const std::string& dir);
  static void SetConfigDir(const std::string& dir);
  /// Forgets the flags (tests).
  static void ResetOverrides();
  /// Creates the folder and its parents if missing, each readable by its owner only; false (with
  /// an error line) if it cannot.
  static bool EnsureDir(const std::string& dir);
  /// EnsureDir without the error line: `error` says which folder could not be made and why.
  static bool MakeDir(const std::string& dir, std::string& error);
};

/// Replaces `path` with `content` so that a crash at any moment leaves either the old or the new
/// file: a side file in the same folder is written, flushed to disk and renamed over `path`, and
/// the folder is flushed too. The file gets `mode` (by default readable and writable by its owner
/// only; data files that designers share pass 0644). On failure `error` says what went wrong
/// (naming the file), the side file is removed and `path` is as it was.
/// What `path` names decides how it is written:
///   "-"                      standard output;
///   missing or a regular file replaced as above;
///   a symbolic link          followed (link by link) and the file it names replaced as above,
///                            the link itself kept;
///   a character device, a named pipe, a socket
///                            written into directly, never replaced (/dev/null stays a device;
///                            a pipe with no reader waits for one, as a shell redirection does);
///   a folder, a block device refused with an error.
[[nodiscard]] bool WriteFileAtomically(const std::string& path, std::string_view content,
                                       std::string& error, unsigned mode = 0600);

/// What a system call's error number means, in words ("No space left on device").
[[nodiscard]] std::string ErrnoText(int err);

/// Follows `path` through symbolic links, link by link (each relative to the folder of the link),
/// to what they finally name, which need not exist yet: a link to a link to a missing file gives
/// the missing file. Nullopt, with `error`, for a loop or an unreadable link.
[[nodiscard]] std::optional<std::string> FollowLinks(const std::string& path, std::string& error);

/// `path` with every symbolic link in it resolved, those of its folders as well as the file's own,
/// link by link, as the system would follow them to open or create it; what does not exist yet is
/// kept as written. Nullopt, with `error`, for a loop or an unreadable link.
[[nodiscard]] std::optional<std::string> RealPath(const std::string& path, std::string& error);

/// Whether `path`, once RealPath resolves it, lies inside the folder `folder` (also resolved): a
/// write to it then stays in the folder. False, with `error` saying where it leads, otherwise.
[[nodiscard]] bool StaysInside(const std::string& folder, const std::string& path,
                               std::string& error);

/// Makes what was written under the persistent folders durable beyond the process. On the desktop
/// the fsyncs already did; in the browser the in-memory folder is copied to IndexedDB, so a tab
/// closed right after a save loses nothing. Every writer of saves or settings calls it.
void FlushPersistentStorage();

/// The most a data file (a scene, a template, an asset, an image, an input script, the settings)
/// may hold: far above anything authored, far below what would exhaust memory.
inline constexpr std::size_t kMaxDataFileBytes = std::size_t{16} << 20;  // 16 MiB

/// Reads the whole of the regular file `path` (a link is followed) into `content`. Only a regular
/// file is read: a folder, a named pipe, a device or a socket is refused as what it is, before
/// anything is read from it (a pipe would wait for ever, /dev/zero never end). A file larger than
/// `maxBytes` is refused too. On failure `reason` says why, without the file's name (the caller
/// names the file as its messages do), and `content` is empty; `missing` tells a path that does
/// not exist from the rest.
[[nodiscard]] bool ReadRegularFile(const std::string& path, std::string& content,
                                   std::string& reason, std::size_t maxBytes = kMaxDataFileBytes,
                                   bool* missing = nullptr);

}  // namespace engine
