#pragma once
// File handling the save code shares: owner-only files, exclusive creation, and the atomic
// replace (side file, fsync, rename, fsync of the folder) that keeps the previous save through a
// crash or a full disk. Failures throw std::system_error whose text names the file.
#include <string>
#include <utility>
#include <vector>

namespace hopfill::savefiles {

/// Owns a descriptor; closes it when it goes.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& o) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }

  [[nodiscard]] int Get() const { return fd_; }
  [[nodiscard]] bool Valid() const { return fd_ >= 0; }
  void Reset();
  /// Closes and reports a failed close (a deferred write error) as an exception.
  void Close(const std::string& path);

 private:
  int fd_ = -1;
};

/// Suffix of the side files a container is written to before it replaces its target:
/// "<target>.part-XXXXXX".
inline constexpr const char* kSideSuffix = ".part-";

[[nodiscard]] UniqueFd OpenForReading(const std::string& path);
/// Creates or empties `path` for writing; a new file is readable by its owner only.
[[nodiscard]] UniqueFd CreateOrTruncate(const std::string& path);
/// Creates `path` exclusively, owner-only. A file left there by an earlier run is removed first;
/// if one appears again in between, this fails rather than write through it.
[[nodiscard]] UniqueFd CreateExclusive(const std::string& path);

/// A side file for replacing `target`, removed when this goes unless committed.
class SideFile {
 public:
  explicit SideFile(const std::string& target);
  ~SideFile();
  SideFile(const SideFile&) = delete;
  SideFile& operator=(const SideFile&) = delete;

  [[nodiscard]] int Fd() const { return fd_.Get(); }
  [[nodiscard]] const std::string& Path() const { return path_; }
  /// Flushes the side file to disk, renames it over the target and flushes the folder.
  void Commit();

 private:
  std::string target_;
  std::string path_;
  UniqueFd fd_;
  bool committed_ = false;
};

/// Removes a file; a missing file is not an error. Returns false (errno set) on failure.
bool RemoveIfPresent(const std::string& path);
/// Removes side files of `target` that an interrupted write left ("<target>.part-XXXXXX"). Returns
/// the ones that could not be removed, each with its errno.
std::vector<std::pair<std::string, int>> RemoveStaleSideFiles(const std::string& target);

}  // namespace hopfill::savefiles
