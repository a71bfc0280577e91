#pragma once
// The encrypted container every save file is. Little-endian throughout:
//
//   offset 0   16 bytes  IV (random)
//   offset 16  16 bytes  salt (random)
//   offset 32  N bytes   AES-256-CBC / PKCS#7 ciphertext of the inner record:
//                          int64 L | uint64 FcTag | L payload bytes | SHA-256 of the payload
//
// key = PBKDF2-HMAC-SHA1(pass phrase as UTF-8, salt, 1000 iterations, 32 bytes). A container is
// 16 * (floor(L / 16) + 6) bytes long. Data is streamed through one BufferSize buffer.
//
// Errors a reader can meet, and what the save store makes of them:
//   CryptoHelpException  the container's own checks ("File destroyed", "File size mismatch")
//   CipherError          the cipher refused the data (not whole blocks, bad padding, cut short)
//   std::system_error    a file could not be opened, read or written (not the content's fault)
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "game/save/byte_stream.hpp"

namespace hopfill {

/// A container failed one of its own checks; carries only its message.
class CryptoHelpException : public std::runtime_error {
 public:
  explicit CryptoHelpException(const std::string& message) : std::runtime_error(message) {}
};

/// The cipher refused the ciphertext: not a whole number of blocks, bad padding, or the data
/// ended inside the inner record.
class CipherError : public std::runtime_error {
 public:
  explicit CipherError(const std::string& message) : std::runtime_error(message) {}
};

using ContainerKey = std::array<std::uint8_t, 32>;
using ContainerBlock = std::array<std::uint8_t, 16>;
/// Gives the AES key for a salt. The files use DeriveContainerKey under the pass phrase; tests
/// and fuzz harnesses may cache one.
using KeyDeriver = std::function<void(const ContainerBlock& salt, ContainerKey& key)>;

class Encryption {
 public:
  /// Stored inside the encrypted part and checked after decryption. Never change it once save
  /// files exist: containers written under another value read as "File destroyed".
  static constexpr std::uint64_t FcTag = 0x3F8C2A6E5D1B9047ULL;
  static constexpr std::int32_t BufferSize = 131072;
  static constexpr int Iterations = 1000;
  /// The reader counts payload bytes in 32 bits.
  static constexpr std::int64_t MaxPayload = 2147483647;

  /// Writes the container of `inFile` to `outFile`. The container goes to a side file in the
  /// same folder (owner-only, created exclusively), is flushed to disk and renamed over
  /// `outFile`, so on any failure `outFile` keeps its previous content and no side file stays.
  /// Throws std::system_error for file errors and std::runtime_error when `inFile` changed
  /// length while it was read.
  static void EncryptFile(const std::string& inFile, const std::string& outFile,
                          const std::string& password);
  /// EncryptFile that removes `inFile` once it has been read, before the container is flushed
  /// (the store's temporary plain file).
  static void EncryptAndRemoveInput(const std::string& inFile, const std::string& outFile,
                                    const std::string& password);
  /// Writes the payload of the container `inFile` to `outFile` (created owner-only when
  /// missing, emptied when present). The tag and the size are checked before any byte is
  /// written; the digest after the payload is written. Throws CryptoHelpException, CipherError
  /// or std::system_error.
  static void DecryptFile(const std::string& inFile, const std::string& outFile,
                          const std::string& password);

  /// DecryptFile for a tool: the payload reaches `outFile` only once the container has passed
  /// every check, so a failure leaves `outFile` (or, for a symbolic link, its target) untouched.
  /// A regular or missing `outFile` is replaced through a side file beside it (a link is
  /// resolved and its target replaced, the link kept); a device or pipe (or "-", standard
  /// output) is written into after the checks. Refuses `inFile` and `outFile` being one file
  /// (same device and inode) and a folder as `outFile`, with std::invalid_argument naming them.
  static void DecryptFileAtomically(const std::string& inFile, const std::string& outFile,
                                    const std::string& password);
  /// EncryptFile for a tool, with the same rules for `outFile`: a regular or missing file (or a
  /// link's target) replaced through a side file, a device, a pipe or "-" written into, a folder
  /// and `inFile` itself refused with std::invalid_argument.
  static void EncryptFileAtomically(const std::string& inFile, const std::string& outFile,
                                    const std::string& password);

  /// The container length for a payload of `payloadLength` bytes.
  [[nodiscard]] static constexpr std::uint64_t ContainerSize(std::uint64_t payloadLength) {
    return 16 * (payloadLength / 16 + 6);
  }

  /// The stream forms behind the file operations. `length` is the number of payload bytes the
  /// source must deliver (exactly that many, or std::runtime_error).
  static void EncryptStream(ByteSource& in, std::uint64_t length, ByteSink& out,
                            const ContainerBlock& iv, const ContainerBlock& salt,
                            const KeyDeriver& deriveKey);
  static void DecryptStream(ByteSource& in, ByteSink& out, const KeyDeriver& deriveKey);

  /// PBKDF2-HMAC-SHA1 of the pass phrase's bytes, 1000 iterations, 32 bytes.
  static void DeriveContainerKey(std::string_view password, const ContainerBlock& salt,
                                 ContainerKey& key);
  /// A deriver that runs DeriveContainerKey under `password` (copied).
  [[nodiscard]] static KeyDeriver PasswordDeriver(std::string password);
  /// Fills `out` from the secure random source.
  static void GenerateRandomBytes(std::span<std::uint8_t> out);
  /// Equal counts and equal bytes, compared in constant time for equal counts.
  [[nodiscard]] static bool CheckByteArrays(std::span<const std::uint8_t> b1,
                                            std::span<const std::uint8_t> b2);

 private:
  static void EncryptFileImpl(const std::string& inFile, const std::string& outFile,
                              const std::string& password, bool removeInput);
};

}  // namespace hopfill
