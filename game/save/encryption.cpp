#include "game/save/encryption.hpp"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <limits>
#include <thread>
#include <vector>

#include "game/save/openssl_handles.hpp"
#include "game/save/save_files.hpp"

namespace hopfill {
namespace {

constexpr std::size_t kBuffer = static_cast<std::size_t>(Encryption::BufferSize);
constexpr std::size_t kDigest = 32;
constexpr std::size_t kBlock = 16;
/// Payloads from this size on are digested on a second thread (small saves stay on one).
#ifdef __EMSCRIPTEN__
// Threads in the browser need a cross-origin isolated page; there every payload stays on one.
constexpr std::uint64_t kParallelFrom = std::numeric_limits<std::uint64_t>::max();
#else
constexpr std::uint64_t kParallelFrom = 4 * kBuffer;
#endif

/// A heap buffer that is wiped before it is freed: it held plaintext.
class WipedBuffer {
 public:
  explicit WipedBuffer(std::size_t size) : bytes_(size) {}
  ~WipedBuffer() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }
  WipedBuffer(const WipedBuffer&) = delete;
  WipedBuffer& operator=(const WipedBuffer&) = delete;
  std::uint8_t* Data() { return bytes_.data(); }

 private:
  std::vector<std::uint8_t> bytes_;
};

/// A key on the stack, wiped when it goes.
struct WipedKey {
  ContainerKey bytes{};
  ~WipedKey() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

[[noreturn]] void OpenSslFailure(const char* what) {
  throw std::runtime_error(std::string("OpenSSL failed to ") + what);
}

// Fetched once: an implicit fetch on every call costs as much as the cipher work of a save.
const EVP_CIPHER* Aes256Cbc() {
  static EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
  if (!cipher) OpenSslFailure("find AES-256-CBC");
  return cipher;
}

const EVP_MD* Sha256() {
  static EVP_MD* const md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  if (!md) OpenSslFailure("find SHA-256");
  return md;
}

CipherCtx MakeCipher(const KeyDeriver& deriveKey, const ContainerBlock& iv,
                     const ContainerBlock& salt, bool encrypt) {
  WipedKey key;
  deriveKey(salt, key.bytes);
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_CipherInit_ex(ctx.get(), Aes256Cbc(), nullptr, key.bytes.data(), iv.data(),
                                encrypt ? 1 : 0) != 1) {
    OpenSslFailure("set up AES-256-CBC");
  }
  return ctx;
}

DigestCtx MakeSha256() {
  DigestCtx ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), Sha256(), nullptr) != 1) {
    OpenSslFailure("set up SHA-256");
  }
  return ctx;
}

void Digest(EVP_MD_CTX* sha, const std::uint8_t* bytes, std::size_t count) {
  if (count > 0 && EVP_DigestUpdate(sha, bytes, count) != 1) OpenSslFailure("digest");
}

/// SHA-256 on a worker thread, one chunk at a time, so a large file is digested while it is
/// encrypted. A posted chunk must stay unchanged until the next Wait returns.
class ParallelDigest {
 public:
  explicit ParallelDigest(EVP_MD_CTX* sha) : sha_(sha), worker_([this] { Run(); }) {}
  ~ParallelDigest() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    cv_.notify_all();
    worker_.join();
  }
  ParallelDigest(const ParallelDigest&) = delete;
  ParallelDigest& operator=(const ParallelDigest&) = delete;

  void Post(const std::uint8_t* bytes, std::size_t count) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      bytes_ = bytes;
      count_ = count;
      busy_ = true;
    }
    cv_.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return !busy_; });
    if (failed_) OpenSslFailure("digest");
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      cv_.wait(lock, [this] { return busy_ || stop_; });
      if (!busy_) return;
      lock.unlock();
      const bool ok = EVP_DigestUpdate(sha_, bytes_, count_) == 1;
      lock.lock();
      failed_ = failed_ || !ok;
      busy_ = false;
      cv_.notify_all();
    }
  }

  EVP_MD_CTX* sha_;
  std::mutex mutex_;
  std::condition_variable cv_;
  const std::uint8_t* bytes_ = nullptr;
  std::size_t count_ = 0;
  bool busy_ = false, stop_ = false, failed_ = false;
  std::thread worker_;  // last: starts once everything it uses exists
};

/// Encrypts what it is given and writes the ciphertext to the sink.
class EncryptingWriter {
 public:
  /// Encrypts at most `piece` bytes per cipher call.
  EncryptingWriter(EVP_CIPHER_CTX* ctx, ByteSink& out, std::size_t piece)
      : ctx_(ctx), out_(out), piece_(piece), buf_(piece + kBlock) {}

  void Write(const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
      const std::size_t n = std::min(count, piece_);
      int produced = 0;
      if (EVP_EncryptUpdate(ctx_, buf_.data(), &produced, bytes, static_cast<int>(n)) != 1) {
        OpenSslFailure("encrypt");
      }
      out_.Write(buf_.data(), static_cast<std::size_t>(produced));
      bytes += n;
      count -= n;
    }
  }

  void Finish() {
    int produced = 0;
    if (EVP_EncryptFinal_ex(ctx_, buf_.data(), &produced) != 1) OpenSslFailure("encrypt");
    out_.Write(buf_.data(), static_cast<std::size_t>(produced));
  }

 private:
  EVP_CIPHER_CTX* ctx_;
  ByteSink& out_;
  std::size_t piece_;
  std::vector<std::uint8_t> buf_;  // ciphertext only
};

/// Decrypts the source on demand. Read gives fewer bytes than asked only at the end of the
/// data, where the padding is checked.
class DecryptingReader {
 public:
  /// Reads at most `chunk` ciphertext bytes at a time.
  DecryptingReader(EVP_CIPHER_CTX* ctx, ByteSource& in, std::size_t chunk)
      : ctx_(ctx), in_(in), chunk_(chunk), cipher_(chunk), plain_(chunk + kBlock) {}

  std::size_t Read(std::uint8_t* into, std::size_t count) {
    std::size_t got = 0;
    while (got < count) {
      if (pos_ == len_ && !Fill()) break;
      const std::size_t n = std::min(count - got, len_ - pos_);
      std::copy_n(plain_.Data() + pos_, n, into + got);
      pos_ += n;
      got += n;
    }
    return got;
  }

 private:
  bool Fill() {
    pos_ = len_ = 0;
    while (len_ == 0) {
      if (finished_) return false;
      const std::size_t n = in_.Read(cipher_.data(), chunk_);
      int produced = 0;
      if (n == 0) {
        finished_ = true;
        if (EVP_DecryptFinal_ex(ctx_, plain_.Data(), &produced) != 1) {
          throw CipherError(total_ % kBlock != 0 || total_ == 0
                                ? "The input data is not a complete block."
                                : "Padding is invalid and cannot be removed.");
        }
      } else {
        total_ += n;
        if (EVP_DecryptUpdate(ctx_, plain_.Data(), &produced, cipher_.data(), static_cast<int>(n)) !=
            1) {
          OpenSslFailure("decrypt");
        }
      }
      len_ = static_cast<std::size_t>(produced);
    }
    return true;
  }

  EVP_CIPHER_CTX* ctx_;
  ByteSource& in_;
  std::size_t chunk_;
  std::vector<std::uint8_t> cipher_;
  WipedBuffer plain_;
  std::size_t pos_ = 0, len_ = 0;
  std::uint64_t total_ = 0;
  bool finished_ = false;
};

/// Gathers the small writes of a container (IV, salt, cipher blocks) into whole-buffer writes:
/// a save file then takes one write call instead of six.
class GatheringSink final : public ByteSink {
 public:
  GatheringSink(ByteSink& out, std::uint64_t expected) : out_(out) {
    buffer_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(expected, kBuffer)));
  }
  void Write(const std::uint8_t* bytes, std::size_t count) override {
    if (buffer_.size() + count > kBuffer) Flush();
    if (count >= kBuffer) {
      out_.Write(bytes, count);
      return;
    }
    buffer_.insert(buffer_.end(), bytes, bytes + count);
  }
  void Flush() {
    if (!buffer_.empty()) out_.Write(buffer_.data(), buffer_.size());
    buffer_.clear();
  }

 private:
  ByteSink& out_;
  std::vector<std::uint8_t> buffer_;  // ciphertext only
};

/// Writes a side file and starts its writeback every few MiB, so the disk works while the
/// cipher does and the fsync before the rename has little left to wait for.
class WritebackSink final : public ByteSink {
 public:
  WritebackSink(int fd, std::string path) : fd_(fd), file_(fd, std::move(path)) {}
  void Write(const std::uint8_t* bytes, std::size_t count) override {
    file_.Write(bytes, count);
    written_ += count;
    if (written_ - started_ >= kStep) {
      // Only a hint: a failure here shows again, and is reported, at the fsync. The browser's
      // file system is in memory, and its C library declares the call without having it.
#ifndef __EMSCRIPTEN__
      (void)::sync_file_range(fd_, static_cast<off_t>(started_), static_cast<off_t>(written_ - started_),
                              SYNC_FILE_RANGE_WRITE);
#endif
      started_ = written_;
    }
  }

 private:
  static constexpr std::uint64_t kStep = 1u << 20;
  int fd_;
  FdSink file_;
  std::uint64_t written_ = 0, started_ = 0;
};

}  // namespace

void Encryption::DeriveContainerKey(std::string_view password, const ContainerBlock& salt,
                                    ContainerKey& key) {
  if (PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), Iterations,
                             static_cast<int>(key.size()), key.data()) != 1) {
    OpenSslFailure("derive the key");
  }
}

KeyDeriver Encryption::PasswordDeriver(std::string password) {
  return [password = std::move(password)](const ContainerBlock& salt, ContainerKey& key) {
    DeriveContainerKey(password, salt, key);
  };
}

void Encryption::GenerateRandomBytes(std::span<std::uint8_t> out) {
  if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1) {
    OpenSslFailure("draw random bytes");
  }
}

bool Encryption::CheckByteArrays(std::span<const std::uint8_t> b1,
                                 std::span<const std::uint8_t> b2) {
  if (b1.size() != b2.size()) return false;
  return b1.empty() || CRYPTO_memcmp(b1.data(), b2.data(), b1.size()) == 0;
}

void Encryption::EncryptStream(ByteSource& in, std::uint64_t length, ByteSink& out,
                               const ContainerBlock& iv, const ContainerBlock& salt,
                               const KeyDeriver& deriveKey) {
  if (length > static_cast<std::uint64_t>(MaxPayload)) {
    throw std::runtime_error("A save container holds at most 2147483647 bytes");
  }
  CipherCtx ctx = MakeCipher(deriveKey, iv, salt, true);
  DigestCtx sha = MakeSha256();
  out.Write(iv.data(), iv.size());
  out.Write(salt.data(), salt.size());

  // Buffers no larger than the payload: a small save allocates and wipes little.
  const std::size_t chunk =
      static_cast<std::size_t>(std::clamp<std::uint64_t>(length, 1, kBuffer));
  EncryptingWriter writer(ctx.get(), out, std::max<std::size_t>(chunk, 32));
  std::uint8_t header[16];
  StoreLE64(header, length);
  StoreLE64(header + 8, FcTag);
  writer.Write(header, sizeof header);

  WipedBuffer buffer(chunk);
  auto readChunk = [&in, chunk](std::uint8_t* into, std::uint64_t left) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk));
    const std::size_t n = in.Read(into, want);
    if (n == 0) throw std::runtime_error("The file got shorter while it was being encrypted");
    return n;
  };
  std::uint64_t left = length;
  if (length < kParallelFrom) {
    while (left > 0) {
      const std::size_t n = readChunk(buffer.Data(), left);
      Digest(sha.get(), buffer.Data(), n);
      writer.Write(buffer.Data(), n);
      left -= n;
    }
  } else {
    // Two buffers: one is read and encrypted while the worker digests the other.
    WipedBuffer second(chunk);
    std::uint8_t* const buffers[2] = {buffer.Data(), second.Data()};
    ParallelDigest digest(sha.get());
    for (int cur = 0; left > 0; cur ^= 1) {
      const std::size_t n = readChunk(buffers[cur], left);
      digest.Wait();
      digest.Post(buffers[cur], n);
      writer.Write(buffers[cur], n);
      left -= n;
    }
    digest.Wait();
  }
  if (in.Read(buffer.Data(), 1) != 0) {
    throw std::runtime_error("The file grew while it was being encrypted");
  }
  std::uint8_t digest[EVP_MAX_MD_SIZE];
  unsigned int digestLen = 0;
  if (EVP_DigestFinal_ex(sha.get(), digest, &digestLen) != 1) OpenSslFailure("digest");
  writer.Write(digest, digestLen);
  writer.Finish();
}

void Encryption::DecryptStream(ByteSource& in, ByteSink& out, const KeyDeriver& deriveKey) {
  ContainerBlock iv{}, salt{};
  const std::size_t clear = in.Read(iv.data(), iv.size()) + in.Read(salt.data(), salt.size());
  const std::optional<std::uint64_t> rest = in.Remaining();
  // Known sizes are checked before the key is derived or anything is allocated.
  if (clear < 32 || (rest && (*rest == 0 || *rest % kBlock != 0))) {
    throw CipherError("The input data is not a complete block.");
  }
  CipherCtx ctx = MakeCipher(deriveKey, iv, salt, false);
  DecryptingReader reader(ctx.get(), in,
                          static_cast<std::size_t>(rest ? std::min<std::uint64_t>(*rest, kBuffer) : kBuffer));

  std::uint8_t header[16];
  if (reader.Read(header, sizeof header) != sizeof header) {
    throw CipherError("Unable to read beyond the end of the stream.");
  }
  const auto length = static_cast<std::int64_t>(LoadLE64(header));
  if (LoadLE64(header + 8) != FcTag) throw CryptoHelpException("File destroyed");
  if (length < 0 || length > MaxPayload ||
      (rest && ContainerSize(static_cast<std::uint64_t>(length)) != *rest + 32)) {
    throw CryptoHelpException("File size mismatch");
  }

  DigestCtx sha = MakeSha256();
  WipedBuffer buffer(static_cast<std::size_t>(std::clamp<std::int64_t>(length, 1, BufferSize)));
  std::int32_t total = 0;
  auto copy = [&](std::size_t want) {
    const std::size_t n = reader.Read(buffer.Data(), want);
    out.Write(buffer.Data(), n);
    Digest(sha.get(), buffer.Data(), n);
    total += static_cast<std::int32_t>(n);
  };
  const std::int64_t full = length / BufferSize;
  for (std::int64_t i = 0; i < full; ++i) copy(kBuffer);
  const std::int64_t remainder = length - full * BufferSize;
  if (remainder >= 1) copy(static_cast<std::size_t>(remainder));

  std::uint8_t computed[EVP_MAX_MD_SIZE];
  unsigned int computedLen = 0;
  if (EVP_DigestFinal_ex(sha.get(), computed, &computedLen) != 1) OpenSslFailure("digest");
  std::uint8_t stored[kDigest];
  const std::size_t storedLen = reader.Read(stored, kDigest);
  if (storedLen < kDigest ||
      !CheckByteArrays(std::span(stored, storedLen), std::span(computed, computedLen))) {
    throw CryptoHelpException("File destroyed");
  }
  // Reaching the end checks the padding; anything behind the digest means a damaged file.
  std::uint8_t extra = 0;
  if (reader.Read(&extra, 1) != 0 || total != length) {
    throw CryptoHelpException("File size mismatch");
  }
}

void Encryption::EncryptFile(const std::string& inFile, const std::string& outFile,
                             const std::string& password) {
  EncryptFileImpl(inFile, outFile, password, false);
}

void Encryption::EncryptAndRemoveInput(const std::string& inFile, const std::string& outFile,
                                       const std::string& password) {
  EncryptFileImpl(inFile, outFile, password, true);
}

void Encryption::EncryptFileImpl(const std::string& inFile, const std::string& outFile,
                                 const std::string& password, bool removeInput) {
  savefiles::UniqueFd in = savefiles::OpenForReading(inFile);
  FdSource source(in.Get(), inFile);
  const std::optional<std::uint64_t> length = source.Remaining();
  if (!length) {
    throw std::runtime_error("Can only encrypt a regular file: " + inFile);
  }
  ContainerBlock iv{}, salt{};
  GenerateRandomBytes(iv);
  GenerateRandomBytes(salt);

  savefiles::SideFile side(outFile);
  WritebackSink file(side.Fd(), side.Path());
  GatheringSink sink(file, ContainerSize(*length));
  EncryptStream(source, *length, sink, iv, salt, PasswordDeriver(password));
  sink.Flush();
  // Gone before the flush: a plain file that is made and removed between two flushes of the
  // folder costs the disk nothing, while one that outlives a flush is written out too.
  if (removeInput) savefiles::RemoveIfPresent(inFile);
  side.Commit();
}

void Encryption::DecryptFile(const std::string& inFile, const std::string& outFile,
                             const std::string& password) {
  savefiles::UniqueFd in = savefiles::OpenForReading(inFile);
  savefiles::UniqueFd out = savefiles::CreateOrTruncate(outFile);
  FdSource source(in.Get(), inFile);
  FdSink sink(out.Get(), outFile);
  DecryptStream(source, sink, PasswordDeriver(password));
  out.Close(outFile);
}

}  // namespace hopfill
