#include "game/save/save_folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"

namespace hopfill {
namespace {

struct FolderId {
  unsigned long long dev, ino;
  bool operator==(const FolderId&) const = default;
};

/// The folders whose lock this process holds. The engine runs on one thread.
std::vector<FolderId>& HeldFolders() {
  static std::vector<FolderId> held;
  return held;
}

bool IdOf(const std::string& folder, FolderId& id) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  id = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
  return true;
}

int TryLock(int fd, bool block) {
  for (;;) {
    if (::flock(fd, LOCK_EX | (block ? 0 : LOCK_NB)) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

}  // namespace

SaveFolderLock SaveFolderLock::Acquire(const std::string& folder, std::chrono::milliseconds wait) {
  SaveFolderLock lock;
  lock.folder_ = folder;
  auto unlocked = [&lock, &folder](const std::string& why) {
    lock.state_ = State::Unlocked;
    lock.reason_ = "The save folder " + folder + " cannot be locked (" + why +
                   "): its saves are only read, and no stale file is cleaned up";
    engine::Log::Warning("{}", lock.reason_);
    return std::move(lock);
  };

  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  FolderId id{};
  if (!IdOf(folder, id)) {
    return unlocked(ec ? ec.message() : std::string("it is not a folder"));
  }
  if (std::find(HeldFolders().begin(), HeldFolders().end(), id) != HeldFolders().end()) {
    lock.state_ = State::Held;  // an outer holder in this process releases it
    return lock;
  }

  const std::string path = folder + "/" + kFileName;
  // Read access is enough for flock: a lock file left in a folder that became read-only serves.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  const int createError = errno;
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  // No lock file to open: why it could not be made is what the user can act on.
  if (fd < 0) return unlocked(std::strerror(errno == ENOENT ? createError : errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return unlocked(path + " is not a regular file");
  }

  const bool forever = wait.count() < 0;
  const auto deadline = std::chrono::steady_clock::now() + std::max(wait, std::chrono::milliseconds(0));
  for (;;) {
    const int error = TryLock(fd, forever);
    if (error == 0) break;
    if (error != EWOULDBLOCK) {
      ::close(fd);
      return unlocked(std::strerror(error));
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::close(fd);
      lock.state_ = State::Busy;
      return lock;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  lock.state_ = State::Held;
  lock.fd_ = fd;
  lock.dev_ = id.dev;
  lock.ino_ = id.ino;
  HeldFolders().push_back(id);
  return lock;
}

bool SaveFolderLock::HeldFor(const std::string& folder) {
  if (HeldFolders().empty()) return false;
  FolderId id{};
  if (!IdOf(folder, id)) return false;
  return std::find(HeldFolders().begin(), HeldFolders().end(), id) != HeldFolders().end();
}

SaveFolderLock::SaveFolderLock(SaveFolderLock&& other) noexcept
    : state_(other.state_),
      folder_(std::move(other.folder_)),
      reason_(std::move(other.reason_)),
      fd_(std::exchange(other.fd_, -1)),
      dev_(other.dev_),
      ino_(other.ino_) {}

SaveFolderLock& SaveFolderLock::operator=(SaveFolderLock&& other) noexcept {
  if (this != &other) {
    Release();
    state_ = other.state_;
    folder_ = std::move(other.folder_);
    reason_ = std::move(other.reason_);
    fd_ = std::exchange(other.fd_, -1);
    dev_ = other.dev_;
    ino_ = other.ino_;
  }
  return *this;
}

SaveFolderLock::~SaveFolderLock() { Release(); }

void SaveFolderLock::Release() {
  if (fd_ < 0) return;
  auto& held = HeldFolders();
  const auto it = std::find(held.begin(), held.end(), FolderId{dev_, ino_});
  if (it != held.end()) held.erase(it);
  ::close(fd_);  // closing the last descriptor releases the flock
  fd_ = -1;
}

}  // namespace hopfill
