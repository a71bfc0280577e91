// Feeds arbitrary bytes to the PNG decoder. Refusing the bytes with ImageError is the decoder's
// only allowed way to fail; any other exception, a crash or a sanitizer report is a fault. What
// it accepts must hold to the texture's contract and encode again to an image of the same size.
//
// Nearly every mutation breaks a chunk's CRC, which the decoder refuses before inflating
// anything, so each input is also tried once more with its chunk CRCs made right: that way the
// mutations reach the header checks, libpng and the pixel conversion behind the CRC check.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "engine/io/png.hpp"

namespace {

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

// Rewrites the CRC of every whole chunk after the signature; false if nothing changed.
bool FixChunkCrcs(std::vector<std::uint8_t>& bytes) {
  bool changed = false;
  std::size_t at = 8;
  while (bytes.size() >= at + 12) {
    const std::uint32_t length = BigEndian32(bytes.data() + at);
    if (length > bytes.size() - at - 12) break;
    std::uint8_t* type = bytes.data() + at + 4;
    const auto crc = static_cast<std::uint32_t>(::crc32(::crc32(0, nullptr, 0), type, length + 4));
    std::uint8_t* stored = type + 4 + length;
    const std::uint8_t want[4] = {
        static_cast<std::uint8_t>(crc >> 24), static_cast<std::uint8_t>(crc >> 16),
        static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc)};
    if (std::memcmp(stored, want, 4) != 0) {
      std::memcpy(stored, want, 4);
      changed = true;
    }
    at += std::size_t{length} + 12;
  }
  return changed;
}

void DecodeAndCheck(std::span<const std::uint8_t> bytes) {
  engine::Texture texture;
  try {
    texture = engine::DecodePng(bytes);
  } catch (const engine::ImageError&) {
    return;
  }
  const int width = texture.Width(), height = texture.Height();
  if (width < 1 || height < 1 || width > engine::kMaxImageSide || height > engine::kMaxImageSide ||
      static_cast<std::int64_t>(width) * height > engine::kMaxImagePixels ||
      texture.Pixels().size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    std::abort();
  for (const engine::Color& c : texture.Pixels()) {
    for (const float v : {c.r, c.g, c.b, c.a})
      if (!(v >= 0.0f && v <= 1.0f)) std::abort();
  }
  const engine::Texture again = engine::DecodePng(engine::EncodePng(texture));
  if (again.Width() != width || again.Height() != height) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DecodeAndCheck(std::span<const std::uint8_t>(data, size));
  std::vector<std::uint8_t> fixed(data, data + size);
  if (FixChunkCrcs(fixed)) DecodeAndCheck(fixed);
  return 0;
}
