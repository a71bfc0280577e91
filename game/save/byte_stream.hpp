#pragma once
// Byte sources and sinks the save code streams through: files by descriptor (errors become
// std::system_error naming the file), and memory (tests and fuzz harnesses), plus the little-endian
// writer and reader the save payloads are made of.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace hopfill {

/// A payload ended before a value could be read whole.
class EndOfDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  /// Up to `count` bytes; fewer only at the end of the data (0 when it has ended).
  virtual std::size_t Read(std::uint8_t* into, std::size_t count) = 0;
  /// The number of bytes the source holds from its current position, when it can tell.
  [[nodiscard]] virtual std::optional<std::uint64_t> Remaining() const = 0;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  /// Writes every byte or throws.
  virtual void Write(const std::uint8_t* bytes, std::size_t count) = 0;
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t Read(std::uint8_t* into, std::size_t count) override;
  [[nodiscard]] std::optional<std::uint64_t> Remaining() const override {
    return bytes_.size() - pos_;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

class MemorySink final : public ByteSink {
 public:
  void Write(const std::uint8_t* bytes, std::size_t count) override {
    bytes_.insert(bytes_.end(), bytes, bytes + count);
  }
  [[nodiscard]] std::vector<std::uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

/// Reads an open descriptor it does not own. `path` only names the file in errors.
class FdSource final : public ByteSource {
 public:
  FdSource(int fd, std::string path);
  std::size_t Read(std::uint8_t* into, std::size_t count) override;
  [[nodiscard]] std::optional<std::uint64_t> Remaining() const override;

 private:
  int fd_;
  std::string path_;
};

/// Writes to an open descriptor it does not own. `path` only names the file in errors.
class FdSink final : public ByteSink {
 public:
  FdSink(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  void Write(const std::uint8_t* bytes, std::size_t count) override;

 private:
  int fd_;
  std::string path_;
};

/// Little-endian values into a sink.
class BinaryWriter {
 public:
  explicit BinaryWriter(ByteSink& sink) : sink_(sink) {}
  void WriteInt32(std::int32_t value);
  void WriteInt64(std::int64_t value);
  void WriteUInt64(std::uint64_t value);

 private:
  ByteSink& sink_;
};

/// Little-endian values from a source; a value cut short throws EndOfDataError.
class BinaryReader {
 public:
  explicit BinaryReader(ByteSource& source) : source_(source) {}
  [[nodiscard]] std::int32_t ReadInt32();
  [[nodiscard]] std::int64_t ReadInt64();
  [[nodiscard]] std::uint64_t ReadUInt64();

 private:
  void ReadExactly(std::uint8_t* into, std::size_t count);
  ByteSource& source_;
};

/// Little-endian encoding helpers shared by the container and the payloads.
void StoreLE64(std::uint8_t* out, std::uint64_t v);
[[nodiscard]] std::uint64_t LoadLE64(const std::uint8_t* in);

}  // namespace hopfill
