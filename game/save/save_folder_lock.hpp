#pragma once
// An advisory lock (flock) on a save folder, taken on the folder itself (a lock file could be
// deleted under its holder, and the next run would lock a new file of that name). The game holds
// it for its whole run and hopfill-save for one command, so two runs never save, load and clean up
// in one folder at the same time. Only the holder removes stale temporary and side files: without
// the lock, a "stale" file may be another run's save in progress.
//
// A folder that cannot be made or opened is used unlocked: its saves still load, nothing is
// cleaned up, and a warning says so. Loading never needs to write.
#include <chrono>
#include <string>

namespace hopfill {

class SaveFolderLock {
 public:
  enum class State {
    Held,      // this process holds the folder's lock
    Busy,      // another run held it for the whole wait
    Unlocked,  // the folder cannot be locked (see Reason); use it read-only
  };
  /// A wait that blocks until the lock is free.
  static constexpr std::chrono::milliseconds kForever{-1};

  /// Takes the lock of `folder` (made when missing, owner-only as the engine makes its folders),
  /// trying again until `wait` has passed. When this process already holds it, the result is Held
  /// and releases nothing. Unlocked logs its warning.
  [[nodiscard]] static SaveFolderLock Acquire(const std::string& folder,
                                              std::chrono::milliseconds wait);
  /// Whether this process holds the lock of `folder` (compared by device and inode).
  [[nodiscard]] static bool HeldFor(const std::string& folder);

  SaveFolderLock(SaveFolderLock&& other) noexcept;
  SaveFolderLock& operator=(SaveFolderLock&& other) noexcept;
  SaveFolderLock(const SaveFolderLock&) = delete;
  SaveFolderLock& operator=(const SaveFolderLock&) = delete;
  /// Releases the lock if this object took it.
  ~SaveFolderLock();

  [[nodiscard]] State GetState() const { return state_; }
  [[nodiscard]] bool Held() const { return state_ == State::Held; }
  [[nodiscard]] bool Busy() const { return state_ == State::Busy; }
  [[nodiscard]] const std::string& Folder() const { return folder_; }
  /// Why the folder is Unlocked (names the folder and the error); "" otherwise.
  [[nodiscard]] const std::string& Reason() const { return reason_; }

 private:
  SaveFolderLock() = default;
  void Release();

  State state_ = State::Unlocked;
  std::string folder_;
  std::string reason_;
  int fd_ = -1;
  unsigned long long dev_ = 0, ino_ = 0;  // the folder's, while this object holds its lock
};

}  // namespace hopfill
