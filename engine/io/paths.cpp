#include "engine/io/paths.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>

#include "engine/core/log.hpp"
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {
namespace {

constexpr const char* kGameName = "hopfill";
#ifdef __EMSCRIPTEN__
constexpr const char* kWebPersistent = "/persistent";
#endif

struct Overrides {
  std::optional<std::string> data, persistent, config;
};

std::mutex& OverridesMutex() {
  static std::mutex m;
  return m;
}

Overrides& TheOverrides() {
  static Overrides o;
  return o;
}

std::optional<std::string> Override(std::optional<std::string> Overrides::*which) {
  const std::lock_guard lock(OverridesMutex());
  return TheOverrides().*which;
}

void SetOverride(std::optional<std::string> Overrides::*which, const std::string& dir) {
  const std::lock_guard lock(OverridesMutex());
  // An empty flag means "not given", like an empty environment variable.
  if (dir.empty()) {
    (TheOverrides().*which).reset();
  } else {
    TheOverrides().*which = dir;
  }
}

/// An environment variable that is set and not empty.
std::optional<std::string> Env(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return std::nullopt;
  return std::string(v);
}

std::string HomeDir() {
  if (auto home = Env("HOME")) return *home;
  // No HOME (a service, a stripped environment): the account's home from the password database.
  if (const passwd* pw = ::getpwuid(::getuid());
      pw != nullptr && pw->pw_dir != nullptr && *pw->pw_dir != '\0') {
    return pw->pw_dir;
  }
  return ".";
}

/// An XDG base folder: the variable when it holds an absolute path (a relative one is to be
/// ignored, so a file never lands wherever the game happened to be started), else HOME + fallback.
std::string XdgBase(const char* variable, const char* fallbackUnderHome) {
  if (auto v = Env(variable); v && !v->empty() && (*v)[0] == '/') return *v;
  return HomeDir() + "/" + fallbackUnderHome;
}

/// The game's data/ folder: the first one found walking up from the executable's folder, else
/// ./data. A data/ counts only if it holds the scene list, so the walk is not fooled by other
/// folders that happen to be called "data" (a build folder of that name, for one).
constexpr const char* kDataMarker = "scenes.json";

std::string DefaultDataDir() {
  static const std::string found = [] {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
      // Installed: PREFIX/bin/hopfill beside PREFIX/share/hopfill/data, wherever PREFIX is.
      const std::filesystem::path installed = exe.parent_path().parent_path() / "share" / kGameName / "data";
      if (std::filesystem::is_regular_file(installed / kDataMarker, ec)) return installed.string();
      // A build tree: the data/ folder of the source tree above it.
      for (std::filesystem::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        const std::filesystem::path candidate = dir / "data";
        if (std::filesystem::is_regular_file(candidate / kDataMarker, ec))
          return candidate.string();
        if (dir == dir.parent_path()) break;
      }
    }
    return std::string("./data");
  }();
  return found;
}

std::string Choose(std::optional<std::string> Overrides::*flag, const char* variable,
                   const std::string& fallback) {
  if (auto f = Override(flag)) return *f;
  if (auto e = Env(variable)) return *e;
  return fallback;
}

}  // namespace

std::string ErrnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

#ifdef __EMSCRIPTEN__
// The page's folders (web/hopfill.js): the preloaded data and the IndexedDB-backed mount.
std::string Paths::DataDir() { return Choose(&Overrides::data, "HOPFILL_DATA_DIR", "/data"); }

std::string Paths::PersistentDataDir() {
  return Choose(&Overrides::persistent, "HOPFILL_SAVE_DIR", std::string(kWebPersistent) + "/save");
}

std::string Paths::ConfigDir() {
  return Choose(&Overrides::config, "HOPFILL_CONFIG_DIR", std::string(kWebPersistent) + "/config");
}

void FlushPersistentStorage() {
  // Asynchronous: the page counts the flushes still running, and a new one while one runs is
  // queued there so that the last write is always copied.
  EM_ASM({ if (Module.hopfillFlush) Module.hopfillFlush(); });
}
#else
std::string Paths::DataDir() {
  return Choose(&Overrides::data, "HOPFILL_DATA_DIR", DefaultDataDir());
}

std::string Paths::PersistentDataDir() {
  return Choose(&Overrides::persistent, "HOPFILL_SAVE_DIR",
                XdgBase("XDG_DATA_HOME", ".local/share") + "/" + kGameName);
}

std::string Paths::ConfigDir() {
  return Choose(&Overrides::config, "HOPFILL_CONFIG_DIR",
                XdgBase("XDG_CONFIG_HOME", ".config") + "/" + kGameName);
}

void FlushPersistentStorage() {}
#endif

void Paths::SetDataDir(const std::string& dir) { SetOverride(&Overrides::data, dir); }
void Paths::SetPersistentDataDir(const std::string& dir) {
  SetOverride(&Overrides::persistent, dir);
}
void Paths::SetConfigDir(const std::string& dir) { SetOverride(&Overrides::config, dir); }

void Paths::ResetOverrides() {
  const std::lock_guard lock(OverridesMutex());
  TheOverrides() = Overrides{};
}

bool Paths::EnsureDir(const std::string& dir) {
  std::string error;
  if (MakeDir(dir, error)) return true;
  Log::Error("{}", error);
  return false;
}

bool Paths::MakeDir(const std::string& dir, std::string& error) {
  if (dir.empty()) {
    error = "Cannot create a folder with an empty name";
    return false;
  }
  // Folder by folder rather than create_directories, so the folders made here are private to
  // the owner (they hold saves and settings), as the XDG base directory rules ask.
  std::filesystem::path built;
  for (const std::filesystem::path& part : std::filesystem::path(dir)) {
    built /= part;
    if (part.empty() || part == "/" || part == ".") continue;
    const std::string prefix = built.string();
    if (::mkdir(prefix.c_str(), 0700) == 0) continue;
    const int err = errno;
    struct stat st {};
    if (err == EEXIST && ::stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    error = "Cannot create folder " + prefix + ": " +
            (err == EEXIST ? std::string("a file of that name is in the way") : ErrnoText(err));
    return false;
  }
  return true;
}

namespace {

constexpr int kMaxLinkHops = 40;

std::optional<std::filesystem::path> ResolveLinks(const std::filesystem::path& path, int& hops,
                                                  std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path out = path.is_absolute() ? path.root_path() : fs::current_path(ec);
  if (ec) {
    error = "cannot tell the current folder: " + ec.message();
    return std::nullopt;
  }
  for (const fs::path& part : path.relative_path()) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      out = out.parent_path();  // of the folder a link led to, as the system goes
      continue;
    }
    fs::path next = out / part;
    struct stat st {};
    if (::lstat(next.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      if (++hops > kMaxLinkHops) {
        error = "too many symbolic links in " + path.string() + " (a loop?)";
        return std::nullopt;
      }
      const fs::path target = fs::read_symlink(next, ec);
      if (ec) {
        error = "cannot read the symbolic link " + next.string() + ": " + ec.message();
        return std::nullopt;
      }
      auto resolved = ResolveLinks(target.is_absolute() ? target : out / target, hops, error);
      if (!resolved) return std::nullopt;
      next = std::move(*resolved);
    }
    out = std::move(next);
  }
  return out;
}

}  // namespace

std::optional<std::string> RealPath(const std::string& path, std::string& error) {
  int hops = 0;
  auto real = ResolveLinks(path, hops, error);
  if (!real) return std::nullopt;
  return real->string();
}

bool StaysInside(const std::string& folder, const std::string& path, std::string& error) {
  const auto root = RealPath(folder, error);
  if (!root) return false;
  const auto real = RealPath(path, error);
  if (!real) return false;
  const std::filesystem::path rel = std::filesystem::path(*real).lexically_relative(*root);
  if (rel.empty() || *rel.begin() == ".." || rel == ".") {
    const bool linked = std::filesystem::absolute(path).lexically_normal() != *real;
    error = (linked ? "a symbolic link leads to " + *real + ", outside the folder "
                    : path + " is outside the folder ") +
            folder;
    return false;
  }
  return true;
}

std::optional<std::string> FollowLinks(const std::string& path, std::string& error) {
  std::filesystem::path at(path);
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at.string();
    std::error_code ec;
    const std::filesystem::path next = std::filesystem::read_symlink(at, ec);
    if (ec) {
      error = "cannot read the symbolic link " + at.string() + ": " + ec.message();
      return std::nullopt;
    }
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  error = "cannot write " + path + ": too many symbolic links (a loop?)";
  return std::nullopt;
}

namespace {

const char* NotAFile(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder, not a file";
  if (S_ISFIFO(mode)) return "it is a named pipe, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a file";
  if (S_ISSOCK(mode)) return "it is a socket, not a file";
  return nullptr;
}

std::string SizeLimitText(std::size_t maxBytes) {
  if (maxBytes >= (std::size_t{1} << 20) && maxBytes % (std::size_t{1} << 20) == 0) {
    return std::to_string(maxBytes >> 20) + " MiB";
  }
  return std::to_string(maxBytes) + " bytes";
}

}  // namespace

bool ReadRegularFile(const std::string& path, std::string& content, std::string& reason,
                     std::size_t maxBytes, bool* missing) {
  content.clear();
  if (missing) *missing = false;
  struct stat st {};
  // Looked at before opening: opening some devices does something (a tape rewinds).
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      if (missing) *missing = true;
      reason = "the file does not exist";
    } else if (errno == ELOOP) {
      reason = "it is a loop of symbolic links (or a chain too long to follow), not a file";
    } else {
      reason = "the file cannot be read: " + ErrnoText(errno);
    }
    return false;
  }
  if (const char* what = NotAFile(st.st_mode)) {
    reason = what;
    return false;
  }
  // Non-blocking, so that a pipe put in the file's place since the look does not hang the open;
  // the open file is checked again below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    reason = "the file cannot be read: " + ErrnoText(errno);
    return false;
  }
  auto fail = [&](std::string why) {
    ::close(fd);
    content.clear();
    reason = std::move(why);
    return false;
  };
  if (::fstat(fd, &st) != 0) return fail("the file cannot be read: " + ErrnoText(errno));
  if (const char* what = NotAFile(st.st_mode)) return fail(what);
  const auto tooLarge = [&] {
    return fail("the file is larger than the " + SizeLimitText(maxBytes) + " a data file may have");
  };
  if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return tooLarge();
  content.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("the file cannot be read: " + ErrnoText(errno));
    }
    if (n == 0) break;
    // The file may grow while it is read.
    if (content.size() + static_cast<std::size_t>(n) > maxBytes) return tooLarge();
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

}  // namespace engine
