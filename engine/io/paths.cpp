#include "engine/io/paths.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

std::string ErrnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

/// Writes all of `content` to `fd`, retrying short writes and interrupts.
bool WriteAll(int fd, std::string_view content) {
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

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
  if (dir.empty()) {
    Log::Error("Cannot create a folder with an empty name");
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
    Log::Error("Cannot create folder {}: {}", prefix,
               err == EEXIST ? std::string("a file of that name is in the way") : ErrnoText(err));
    return false;
  }
  return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view content, std::string& error,
                         unsigned mode) {
  const std::filesystem::path target(path);
  std::string folder = target.parent_path().string();
  if (folder.empty()) folder = ".";
  std::string side = path + ".tmp-XXXXXX";
  // mkstemp makes the side file with mode 0600 and a name no other writer can take.
  const int fd = ::mkstemp(side.data());
  if (fd < 0) {
    error = "cannot create a temporary file beside " + path + ": " + ErrnoText(errno);
    return false;
  }
  auto fail = [&](const std::string& what) {
    error = what + " " + path + ": " + ErrnoText(errno);
    ::unlink(side.c_str());
    return false;
  };
  if (mode != 0600 && ::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return fail("cannot set the mode of");
  }
  if (!WriteAll(fd, content)) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return fail("cannot write");
  }
  if (::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return fail("cannot flush");
  }
  if (::close(fd) != 0) return fail("cannot write");
  if (::rename(side.c_str(), path.c_str()) != 0) return fail("cannot replace");
  // The rename is only durable once the folder's entry is on disk.
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  FlushPersistentStorage();
  return true;
}

}  // namespace engine
