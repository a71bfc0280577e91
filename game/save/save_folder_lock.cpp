#include "game/save/save_folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/io/paths.hpp"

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

  // Made as the engine makes its own folders: private to the owner, since it holds the saves.
  if (std::string why; !engine::Paths::MakeDir(folder, why)) return unlocked(why);
  // The folder itself is locked, not a file in it: a file can be deleted under a holder, and the
  // next run would then lock a new one beside it. Read access is enough for flock, so a folder
  // that became read-only is locked too.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return unlocked(errno == ENOTDIR ? "it is not a folder" : std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return unlocked(std::strerror(err));
  }
  const FolderId id{static_cast<unsigned long long>(st.st_dev),
                    static_cast<unsigned long long>(st.st_ino)};
  if (std::find(HeldFolders().begin(), HeldFolders().end(), id) != HeldFolders().end()) {
    ::close(fd);
    lock.state_ = State::Held;  // an outer holder in this process releases it
    return lock;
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
