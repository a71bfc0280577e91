#include "game/save/saveable.hpp"

#include <openssl/crypto.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <system_error>

#include "engine/core/log.hpp"
#include "engine/io/paths.hpp"
#include "game/save/encryption.hpp"
#include "game/save/pass_phrase.hpp"
#include "game/save/save_files.hpp"
#include "game/save/save_folder_lock.hpp"
#include "game/save/text_encryption.hpp"

namespace hopfill {
namespace {

std::optional<std::string>& PasswordSlot() {
  static std::optional<std::string> password;
  return password;
}

/// Removes the temporary file when the save or load ends, however it ends.
class TempFileGuard {
 public:
  explicit TempFileGuard(const std::string& path) : path_(path) {}
  ~TempFileGuard() { savefiles::RemoveIfPresent(path_); }
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;

 private:
  const std::string& path_;
};

/// A verified payload in memory, wiped when it goes: a load writes nothing to disk, so it works
/// on a read-only folder or a full disk.
class WipedMemorySink final : public ByteSink {
 public:
  explicit WipedMemorySink(std::size_t expected) { bytes_.reserve(expected); }
  ~WipedMemorySink() override { OPENSSL_cleanse(bytes_.data(), bytes_.capacity()); }
  WipedMemorySink(const WipedMemorySink&) = delete;
  WipedMemorySink& operator=(const WipedMemorySink&) = delete;
  void Write(const std::uint8_t* bytes, std::size_t count) override {
    if (bytes_.size() + count > bytes_.capacity()) {
      // Grow by hand so no unwiped copy of the payload is left behind by the vector.
      std::vector<std::uint8_t> bigger;
      bigger.reserve(std::max(bytes_.capacity() * 2, bytes_.size() + count));
      bigger.assign(bytes_.begin(), bytes_.end());
      OPENSSL_cleanse(bytes_.data(), bytes_.capacity());
      bytes_.swap(bigger);
    }
    bytes_.insert(bytes_.end(), bytes, bytes + count);
  }
  [[nodiscard]] std::span<const std::uint8_t> Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

/// Collects small writes so a payload reaches the file in one write.
class BufferedSink final : public ByteSink {
 public:
  explicit BufferedSink(ByteSink& out) : out_(out) {}
  void Write(const std::uint8_t* bytes, std::size_t count) override {
    buffer_.insert(buffer_.end(), bytes, bytes + count);
  }
  ~BufferedSink() override { OPENSSL_cleanse(buffer_.data(), buffer_.size()); }
  BufferedSink(const BufferedSink&) = delete;
  BufferedSink& operator=(const BufferedSink&) = delete;
  void Flush() {
    out_.Write(buffer_.data(), buffer_.size());
    OPENSSL_cleanse(buffer_.data(), buffer_.size());
    buffer_.clear();
  }

 private:
  ByteSink& out_;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace

const std::string& Saveable::Password() {
  auto& slot = PasswordSlot();
  if (!slot) slot = ReadPassPhrase(engine::Paths::DataDir());
  return *slot;
}

void Saveable::SetPassword(const std::string& value) {
  CheckPassPhrase(value, "the program");
  PasswordSlot() = value;
}

void Saveable::ResetPassword() { PasswordSlot().reset(); }

std::string Saveable::FileNameFor(std::string_view assetName) {
  return TextEncryption::Encrypt(assetName, Password());
}

std::string Saveable::TempFileNameFor(std::string_view assetName) {
  return "temp" + FileNameFor(assetName);
}

const std::string& Saveable::AssetName() {
  if (Name().empty() && !SourceFile().empty()) {
    std::string stem = SourceFile().substr(SourceFile().find_last_of('/') + 1);
    const auto dot = stem.find_last_of('.');
    if (dot != std::string::npos && dot > 0) stem.resize(dot);
    SetName(stem);
  }
  return Name();
}

void Saveable::Initialize(const std::string& s) {
  const std::string name = FileNameFor(s);
  const std::string folder = engine::Paths::PersistentDataDir();
  filePath_ = folder + "/" + name;
  tempFilePath_ = folder + "/temp" + name;
  // Only this asset's own leftovers (the folder may hold other files), and only under the
  // folder's lock: without it they may belong to another run's save in progress.
  if (!SaveFolderLock::HeldFor(folder)) return;
  if (!savefiles::RemoveIfPresent(tempFilePath_)) {
    engine::Log::Warning("The stale temporary file {} cannot be removed: {}", tempFilePath_,
                         std::strerror(errno));
  }
  for (const auto& [path, error] : savefiles::RemoveStaleSideFiles(filePath_)) {
    engine::Log::Warning("The stale side file {} cannot be removed: {}", path,
                         std::strerror(error));
  }
}

void Saveable::Save(const WriteAction& writeAction) {
  if (filePath_.empty() || tempFilePath_.empty()) return;
  TempFileGuard guard(tempFilePath_);
  {
    savefiles::UniqueFd fd;
    try {
      fd = savefiles::CreateExclusive(tempFilePath_);
    } catch (const std::system_error& e) {
      // The folder is made on the first save (or again, if someone removed it).
      if (e.code() != std::errc::no_such_file_or_directory) throw;
      engine::Paths::EnsureDir(filePath_.substr(0, filePath_.find_last_of('/')));
      fd = savefiles::CreateExclusive(tempFilePath_);
    }
    FdSink file(fd.Get(), tempFilePath_);
    BufferedSink sink(file);
    BinaryWriter writer(sink);
    if (writeAction) writeAction(writer);
    sink.Flush();
    fd.Close(tempFilePath_);
  }
  engine::Log::Info("Saving..");
  Encryption::EncryptAndRemoveInput(tempFilePath_, filePath_, Password());
}

void Saveable::DeleteDamaged(const std::string& error) {
  const bool removed = savefiles::RemoveIfPresent(filePath_);
  const int removeError = errno;
  if (removed) {
    engine::Log::Warning("An error occured while decrypting the saved file for: {}. File is deleted.\nError: {}",
                         Name(), error);
  } else {
    engine::Log::Warning("An error occured while decrypting the saved file for: {}. The file {} "
                         "cannot be deleted ({}) and is kept.\nError: {}",
                         Name(), filePath_, std::strerror(removeError), error);
  }
}

void Saveable::Load(const ReadAction& readAction) {
  if (filePath_.empty() || tempFilePath_.empty()) return;
  struct stat st {};
  if (::stat(filePath_.c_str(), &st) != 0) {
    const int err = errno;
    struct stat link {};
    if (err == ENOENT && ::lstat(filePath_.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      // A link to nothing is not a missing save: whatever it named is gone, and the player
      // should hear of it before a save makes a file at its end.
      engine::Log::Warning("The saved file for: {} ({}) is a symbolic link to a file that does "
                           "not exist; it is kept, and nothing is loaded.",
                           Name(), filePath_);
    } else if (err != ENOENT) {
      engine::Log::Warning("The saved file for: {} ({}) cannot be read; it is kept.\nError: {}", Name(),
                           filePath_, std::strerror(err));
    }
    return;
  }
  // A pipe or a device would block the load or never end: only a regular file is a save.
  if (!S_ISREG(st.st_mode)) {
    engine::Log::Warning("The saved file for: {} ({}) is not a regular file; it is kept and not "
                         "read.",
                         Name(), filePath_);
    return;
  }
  // The payload is decrypted into memory, so a load never writes; a file far larger than any
  // save is not read into memory at all.
  if (static_cast<std::uint64_t>(st.st_size) > Encryption::ContainerSize(kMaxLoadedPayload)) {
    engine::Log::Warning("The saved file for: {} ({}) is {} bytes, more than a save holds; it is "
                         "kept and not read.",
                         Name(), filePath_, st.st_size);
    return;
  }

  WipedMemorySink payload(st.st_size > 96 ? static_cast<std::size_t>(st.st_size) - 80 : 16);
  try {
    savefiles::UniqueFd in = savefiles::OpenForReading(filePath_);
    FdSource source(in.Get(), filePath_);
    Encryption::DecryptStream(source, payload, Encryption::PasswordDeriver(Password()));
  } catch (const CryptoHelpException& e) {
    DeleteDamaged(e.what());
    return;
  } catch (const CipherError& e) {
    DeleteDamaged(e.what());
    return;
  } catch (const std::system_error& e) {
    engine::Log::Warning("The saved file for: {} cannot be read; it is kept.\nError: {}", Name(),
                         e.what());
    return;
  }

  try {
    MemorySource source(payload.Bytes());
    BinaryReader reader(source);
    if (readAction) readAction(reader);
  } catch (const EndOfDataError& e) {
    // A verified container whose payload is too short for this asset: damaged all the same.
    DeleteDamaged(e.what());
    return;
  }
  engine::Log::Info("Loading...");
}

void Saveable::RemoveStoredFile() {
  if (!filePath_.empty()) savefiles::RemoveIfPresent(filePath_);
}

}  // namespace hopfill
