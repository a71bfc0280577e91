#pragma once
// The base of the persisted data assets. An asset named `s` keeps its payload in the container
// file TextEncryption::Encrypt(s, pass phrase) in the persistent-data folder; while a save or a
// load runs, the plain payload sits in "temp" + that name beside it.
//
// What a save or a load guarantees:
// - Save writes the payload to the temporary file (created exclusively, owner-only), encrypts it
//   into a side file, flushes it and renames it over the save file: a crash or a full disk at
//   any moment leaves the previous save or the new one, whole. Errors reach the caller.
// - Load decrypts into memory and writes nothing (a read-only folder or a full disk still
//   loads), and applies a payload only after the container's checks passed. Content found
//   damaged (the container's checks, the cipher's errors, a payload too short for the asset)
//   deletes the save file with a warning and leaves the asset's values as they were. A file that
//   cannot be opened or read, or is larger than any save, stays where it is, with a warning. A
//   bad save never brings the program down.
// - The temporary file of a save is removed on every path. A stale one (and stale side files) is
//   removed when the asset is initialised, but only while this process holds the save folder's
//   lock (save_folder_lock.hpp); a removal that fails is a warning.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/data_asset.hpp"
#include "game/save/byte_stream.hpp"

namespace hopfill {

class Saveable : public engine::DataAsset {
 public:
  using WriteAction = std::function<void(BinaryWriter&)>;
  using ReadAction = std::function<void(BinaryReader&)>;
  /// The largest payload Load reads (into memory); the game's payloads are 4 bytes.
  static constexpr std::uint64_t kMaxLoadedPayload = 64u << 20;

  /// Deletes the save file if there is one; the temporary file and the values stay.
  void RemoveStoredFile();

  /// The asset's own name, which decides its save file: Name(), or for an asset read from a
  /// data file without one, the file's name without folder and extension (which then becomes
  /// its Name()).
  [[nodiscard]] const std::string& AssetName();

  /// Empty until Initialize ran.
  [[nodiscard]] const std::string& FilePath() const { return filePath_; }
  [[nodiscard]] const std::string& TempFilePath() const { return tempFilePath_; }

  /// The save pass phrase. Read on first use from the environment or the data folder
  /// (pass_phrase.hpp); throws PassPhraseError when it is not valid, so calling it at start-up
  /// stops the start with a clear message.
  [[nodiscard]] static const std::string& Password();
  /// Sets the pass phrase for the rest of the run (tools, tests); throws PassPhraseError when
  /// it is not 44 printable ASCII characters.
  static void SetPassword(const std::string& value);
  /// Forgets the pass phrase, so the next use reads it again.
  static void ResetPassword();
  /// The save file name of an asset name under the current pass phrase.
  [[nodiscard]] static std::string FileNameFor(std::string_view assetName);
  /// "temp" + the save file name.
  [[nodiscard]] static std::string TempFileNameFor(std::string_view assetName);

 protected:
  Saveable() = default;

  /// Derives both paths from `s` in the persistent-data folder, and, while this process holds the
  /// folder's lock, removes a temporary file or side files an interrupted run left there.
  void Initialize(const std::string& s);
  /// Writes the payload `writeAction` gives (none: an empty payload) to the save file.
  void Save(const WriteAction& writeAction);
  /// Reads the save file, if there is one, and hands its verified payload to `readAction`.
  void Load(const ReadAction& readAction);

 private:
  void DeleteDamaged(const std::string& error);

  std::string filePath_;
  std::string tempFilePath_;
};

}  // namespace hopfill
