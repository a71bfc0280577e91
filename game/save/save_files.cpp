/*
 * Wraps POSIX file calls so that a failed open, flush or rename becomes an exception carrying
 * errno, while the removal helpers report through their results. To replace a file, a caller
 * creates a SideFile, writes through its descriptor and calls Commit; destroying it before the
 * rename has succeeded unlinks the side file and leaves the target alone.
 */
#include "game/save/save_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "engine/io/paths.hpp"

namespace hopfill::savefiles {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  // Reads errno here, so call it straight after the failed call, before anything else can change
  // errno.
  throw std::system_error(errno, std::generic_category(), what + " " + path);
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // "/a.sav" needs its own case, as cutting at the slash would leave an empty path; "s/a.sav"
  // gives "s".
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A rename changes the folder's entries, which flushing the file itself does not cover.
void SyncFolder(const std::string& folder) {
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.Valid()) Fail("Could not open the folder", folder);
  if (::fsync(dir.Get()) != 0) Fail("Could not flush the folder", folder);
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& o) noexcept {
  if (this != &o) {
    Reset();
    fd_ = std::exchange(o.fd_, -1);
  }
  return *this;
}

void UniqueFd::Reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void UniqueFd::Close(const std::string& path) {
  // The member is emptied first, so when this throws the destructor does not close the same number
  // again, which may by then belong to another file.
  const int fd = std::exchange(fd_, -1);
  if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) Fail("Could not close", path);
}

UniqueFd OpenForReading(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.Valid()) Fail("Could not open", path);
  return fd;
}

UniqueFd CreateOrTruncate(const std::string& path) {
  // The mode applies only when the file is created; an existing file keeps its permissions.
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!fd.Valid()) Fail("Could not create", path);
  return fd;
}

UniqueFd CreateExclusive(const std::string& path) {
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
  UniqueFd fd(::open(path.c_str(), flags, 0600));
  if (!fd.Valid() && errno == EEXIST) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) Fail("Could not remove the stale", path);
    fd = UniqueFd(::open(path.c_str(), flags, 0600));
  }
  if (!fd.Valid()) Fail("Could not create", path);
  return fd;
}

SideFile::SideFile(const std::string& target) : target_(target) {
  // mkostemp overwrites the six X characters in place, so it needs a writable, terminated buffer.
  // Keeping the side file in the target's folder lets rename swap it in without crossing file
  // systems.
  std::vector<char> name(target.begin(), target.end());
  const std::string suffix = std::string(kSideSuffix) + "XXXXXX";
  name.insert(name.end(), suffix.begin(), suffix.end());
  name.push_back('\0');
  // mkstemp creates the file exclusively and readable by its owner only.
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) Fail("Could not create a side file for", target);
  fd_ = UniqueFd(fd);
  path_ = name.data();
}

SideFile::~SideFile() {
  fd_.Reset();
  if (!committed_) ::unlink(path_.c_str());
}

void SideFile::Commit() {
  // The data must reach the disk before the rename; otherwise a crash could leave the target's
  // name on incomplete content.
  if (::fsync(fd_.Get()) != 0) Fail("Could not flush", path_);
  fd_.Close(path_);
  if (::rename(path_.c_str(), target_.c_str()) != 0) Fail("Could not replace", target_);
  // Set before the folder flush, which can throw: the side name is already gone and the target
  // already holds the new content.
  committed_ = true;
  SyncFolder(FolderOf(target_));
  engine::FlushPersistentStorage();
}

bool RemoveIfPresent(const std::string& path) {
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

std::vector<std::pair<std::string, int>> RemoveStaleSideFiles(const std::string& target) {
  const std::string folder = FolderOf(target);
  const auto slash = target.find_last_of('/');
  const std::string prefix =
      (slash == std::string::npos ? target : target.substr(slash + 1)) + kSideSuffix;
  std::vector<std::pair<std::string, int>> failed;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return failed;
  // Names are collected first and unlinked after the listing ends, so the folder is not changed
  // while it is being read.
  std::vector<std::string> stale;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    // Exactly the six characters mkstemp fills in, so no other file can match.
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) {
      stale.push_back(folder + "/" + name);
    }
  }
  ::closedir(dir);
  for (const auto& path : stale) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) failed.emplace_back(path, errno);
  }
  return failed;
}

}  // namespace hopfill::savefiles
