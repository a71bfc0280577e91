#include "engine/io/replacing_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/io/paths.hpp"

namespace engine {
namespace {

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

void SyncFolderOf(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (folder.empty()) folder = ".";
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

/// Whether `name` is "X.tmp-" and the six characters mkstemp fills in, for some non-empty X.
bool IsSideFileName(const std::string& name) {
  constexpr std::size_t kRandom = 6;
  if (name.size() <= kSideFileSuffix.size() + kRandom) return false;
  const std::size_t at = name.size() - kRandom - kSideFileSuffix.size();
  if (name.compare(at, kSideFileSuffix.size(), kSideFileSuffix) != 0) return false;
  for (std::size_t i = name.size() - kRandom; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

}  // namespace

ReplacingFile::~ReplacingFile() { Abandon(); }

void ReplacingFile::Abandon() {
  if (fd_ >= 0 && !standardOutput_) ::close(fd_);
  fd_ = -1;
  if (!side_.empty()) ::unlink(side_.c_str());
  side_.clear();
}

bool ReplacingFile::Fail(const std::string& what, int err, std::string& error) {
  error = what + " " + (target_.empty() ? path_ : target_) + ": " + ErrnoText(err);
  Abandon();
  return false;
}

bool ReplacingFile::Open(const std::string& path, std::string& error, unsigned mode) {
  Abandon();
  path_ = path;
  if (path == "-") {
    std::fflush(stdout);  // what the program already printed comes first
    standardOutput_ = true;
    fd_ = STDOUT_FILENO;
    return true;
  }
  standardOutput_ = false;
  target_.clear();
  if (path.empty()) {
    error = "cannot write a file with an empty name";
    return false;
  }
  // A link stays a link: the file it names is the one replaced.
  const auto target = FollowLinks(path, error);
  if (!target) return false;
  target_ = *target;
  struct stat st {};
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return Fail("cannot write", errno, error);
  if (exists && S_ISDIR(st.st_mode)) {
    error = "cannot write " + path + ": it is a folder";
    return false;
  }
  if (exists && S_ISBLK(st.st_mode)) {
    // A disk or a partition: writing a file's text over its first bytes is never what was meant.
    error = "cannot write " + path + ": it is a block device";
    return false;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    // A terminal, a device such as /dev/null, a named pipe: it cannot be replaced, and replacing
    // it would destroy what it is.
    fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
      error = "cannot open " + target_ + " for writing: " + ErrnoText(errno);
      return false;
    }
    return true;
  }
  std::string side = target_ + std::string(kSideFileSuffix) + "XXXXXX";
  // mkstemp makes the side file with mode 0600 and a name no other writer can take.
  const int fd = ::mkostemp(side.data(), O_CLOEXEC);
  if (fd < 0) {
    error = "cannot create a temporary file beside " + target_ + ": " + ErrnoText(errno);
    return false;
  }
  fd_ = fd;
  side_ = side;
  // Held until the rename: what no writer holds is a leftover.
  (void)::flock(fd_, LOCK_EX | LOCK_NB);
  if (mode != 0600 && ::fchmod(fd_, static_cast<mode_t>(mode)) != 0) {
    return Fail("cannot set the mode of", errno, error);
  }
  return true;
}

bool ReplacingFile::Write(std::string_view text, std::string& error) {
  if (fd_ < 0) {
    error = "cannot write " + path_ + ": it is not open";
    return false;
  }
  if (WriteAll(fd_, text)) return true;
  if (standardOutput_) return Fail("cannot write to standard output", errno, error);
  return Fail("cannot write", errno, error);
}

bool ReplacingFile::Commit(std::string& error) {
  if (fd_ < 0) {
    error = "cannot write " + path_ + ": it is not open";
    return false;
  }
  if (standardOutput_) {
    fd_ = -1;
    return true;
  }
  if (side_.empty()) {
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) return Fail("cannot write", errno, error);
    return true;
  }
  if (::fsync(fd_) != 0) return Fail("cannot flush", errno, error);
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) return Fail("cannot write", errno, error);
  if (::rename(side_.c_str(), target_.c_str()) != 0) return Fail("cannot replace", errno, error);
  side_.clear();
  // The rename is only durable once the folder's entry is on disk.
  SyncFolderOf(target_);
  FlushPersistentStorage();
  return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view content, std::string& error,
                         unsigned mode) {
  ReplacingFile file;
  return file.Open(path, error, mode) && file.Write(content, error) && file.Commit(error);
}

std::vector<std::string> RemoveLeftoverSideFiles(const std::string& folder) {
  namespace fs = std::filesystem;
  constexpr auto kSettled = std::chrono::seconds(5);
  std::vector<std::string> removed;
  std::error_code ec;
  // Links to folders are not followed: what lies behind them is not this folder's.
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!IsSideFileName(name) || !it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    const std::string path = it->path().string();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    const bool settled =
        ::fstat(fd, &st) == 0 &&
        std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(st.st_mtime) >=
            kSettled;
    if (settled && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.c_str()) == 0) {
      removed.push_back(path);
    }
    ::close(fd);
  }
  return removed;
}

}  // namespace engine
