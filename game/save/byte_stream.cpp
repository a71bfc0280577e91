/*
 * Moves bytes between save code and memory or descriptors, and turns integers into a fixed byte
 * order. The descriptor loops hide partial transfers and interrupted calls, so a short Read means
 * the data has ended. BinaryReader relies on that to tell a value cut short from a slow source.
 */
#include "game/save/byte_stream.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace hopfill {

std::size_t MemorySource::Read(std::uint8_t* into, std::size_t count) {
  // pos_ stays within the size, so the subtraction cannot wrap. At the end n is 0 and the copy is
  // skipped, as an empty span may hold a null pointer.
  const std::size_t n = std::min(count, bytes_.size() - pos_);
  if (n > 0) std::memcpy(into, bytes_.data() + pos_, n);
  pos_ += n;
  return n;
}

FdSource::FdSource(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

std::size_t FdSource::Read(std::uint8_t* into, std::size_t count) {
  std::size_t got = 0;
  // One read may return less than asked, from a pipe for example, so only a 0 counts as the end.
  while (got < count) {
    const ssize_t n = ::read(fd_, into + got, count - got);
    if (n < 0) {
      // An interrupted call transferred nothing, so repeating it neither loses nor doubles bytes.
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "Could not read " + path_);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

std::optional<std::uint64_t> FdSource::Remaining() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const off_t pos = ::lseek(fd_, 0, SEEK_CUR);
  // A file cut shorter than the current position would otherwise wrap to a huge unsigned count.
  if (pos < 0 || pos > st.st_size) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size - pos);
}

void FdSink::Write(const std::uint8_t* bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd_, bytes + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "Could not write " + path_);
    }
    done += static_cast<std::size_t>(n);
  }
}

void StoreLE64(std::uint8_t* out, std::uint64_t v) {
  // Shifting makes the order independent of the host: 0x0102 is stored as 02 01 and six zeros.
  for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint64_t LoadLE64(const std::uint8_t* in) {
  std::uint64_t v = 0;
  // The cast must come before the shift: a byte promotes to int, too narrow for shifts of 32 and
  // more.
  for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(in[i]) << (8 * i);
  return v;
}

void BinaryWriter::WriteInt32(std::int32_t value) {
  // Unsigned, so that negative values split into plain bytes: -2 goes out as FE FF FF FF.
  const auto u = static_cast<std::uint32_t>(value);
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                             static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
  sink_.Write(b, 4);
}

void BinaryWriter::WriteInt64(std::int64_t value) { WriteUInt64(static_cast<std::uint64_t>(value)); }

void BinaryWriter::WriteUInt64(std::uint64_t value) {
  std::uint8_t b[8];
  StoreLE64(b, value);
  sink_.Write(b, 8);
}

void BinaryReader::ReadExactly(std::uint8_t* into, std::size_t count) {
  // Bytes of a value cut short are already consumed when this throws, so the read cannot simply be
  // repeated.
  if (source_.Read(into, count) != count) {
    throw EndOfDataError("Unable to read beyond the end of the stream.");
  }
}

std::int32_t BinaryReader::ReadInt32() {
  std::uint8_t b[4];
  ReadExactly(b, 4);
  const std::uint32_t u = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                          (static_cast<std::uint32_t>(b[2]) << 16) |
                          (static_cast<std::uint32_t>(b[3]) << 24);
  return static_cast<std::int32_t>(u);
}

std::int64_t BinaryReader::ReadInt64() { return static_cast<std::int64_t>(ReadUInt64()); }

std::uint64_t BinaryReader::ReadUInt64() {
  std::uint8_t b[8];
  ReadExactly(b, 8);
  return LoadLE64(b);
}

}  // namespace hopfill
