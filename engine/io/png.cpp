#include "engine/io/png.hpp"

#include "engine/io/paths.hpp"

#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <system_error>
#include <utility>

namespace engine {

ImageError::ImageError(std::string source, std::string reason)
    : std::runtime_error(source + ": " + reason),
      source_(std::move(source)),
      reason_(std::move(reason)) {}

namespace {

// libpng reports errors by calling back and then jumping to the last setjmp. Only the two small
// functions ReadHeader and ReadRows below call setjmp, and nothing between them and libpng's jump
// owns a C++ object, so the jump skips no destructor.

struct ErrorState {
  char message[256];
};

struct MemoryReader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos;
};

struct Header {
  png_uint_32 width;
  png_uint_32 height;
  int channels;  // after expansion: 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA
  int bitDepth;  // after expansion: 8 or 16
  std::size_t rowBytes;
  bool palette;  // one palette index per byte (channels 1, bitDepth 8)
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  auto* state = static_cast<ErrorState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message ? message : "unknown error");
  png_longjmp(png, 1);
}

// Warnings are about ancillary chunks that libpng drops (a bad checksum in a text chunk, say);
// the pixels are unaffected, so they are not worth a line in the game's log.
void OnPngWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep out, std::size_t count) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (count > reader->size - reader->pos)
    png_error(png, "the file ends early (truncated image data)");
  std::memcpy(out, reader->data + reader->pos, count);
  reader->pos += count;
}

bool ReadHeader(png_structp png, png_infop info, Header* header) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  // Palette to RGB, grey below 8 bits to 8 bits, a transparent colour (tRNS) to an alpha channel.
  // Nothing else: no gamma or colour conversion, so stored values come through unchanged.
  // A palette image is kept as one index per byte and looked up here (ToPaletteColors): libpng's
  // own lookup turns an index past the palette into black without a word.
  header->palette = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
  if (header->palette) {
    png_set_packing(png);
  } else {
    png_set_expand(png);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  header->width = png_get_image_width(png, info);
  header->height = png_get_image_height(png, info);
  header->channels = png_get_channels(png, info);
  header->bitDepth = png_get_bit_depth(png, info);
  header->rowBytes = png_get_rowbytes(png, info);
  return true;
}

bool ReadRows(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  // The rest of the stream too, so that a damaged end (a checksum, the end chunk) is refused.
  png_read_end(png, info);
  return true;
}

class ReadStruct {
 public:
  ReadStruct() {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state_, OnPngError, OnPngWarning);
    if (png_) info_ = png_create_info_struct(png_);
  }
  ~ReadStruct() { png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr); }
  ReadStruct(const ReadStruct&) = delete;
  ReadStruct& operator=(const ReadStruct&) = delete;

  [[nodiscard]] bool Ok() const { return png_ && info_; }
  png_structp Png() { return png_; }
  png_infop Info() { return info_; }
  [[nodiscard]] const char* Message() const { return state_.message; }

 private:
  ErrorState state_{};
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

std::string SizeText(std::uint64_t width, std::uint64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// The size in the header, checked before libpng allocates anything for it. The header chunk is
// the first after the signature at a fixed place; if it is not there, libpng says what is wrong.
void CheckHeaderSize(std::span<const std::uint8_t> bytes, const std::string& name,
                     std::int64_t maxPixels) {
  constexpr std::size_t kSignature = 8, kWidthAt = 16, kHeightAt = 20;
  if (bytes.size() < kHeightAt + 4 || std::memcmp(bytes.data() + kSignature + 4, "IHDR", 4) != 0)
    return;
  const std::uint64_t width = BigEndian32(bytes.data() + kWidthAt);
  const std::uint64_t height = BigEndian32(bytes.data() + kHeightAt);
  if (width == 0) throw ImageError(name, "the image's width is 0");
  if (height == 0) throw ImageError(name, "the image's height is 0");
  if (width > kMaxImageSide || height > kMaxImageSide ||
      width * height > static_cast<std::uint64_t>(maxPixels)) {
    throw ImageError(name, PixelLimitText(width, height, maxPixels));
  }
}

// libpng notices a damaged image chunk only after inflating it, and then usually reports what
// the damage did to the compressed data. Checking every critical chunk's CRC first names the real
// fault. Damaged ancillary chunks are left to libpng, which drops them and keeps the pixels.
void CheckCriticalChunkCrcs(std::span<const std::uint8_t> bytes, const std::string& name) {
  std::size_t at = 8;
  while (bytes.size() - at >= 12) {
    const std::uint32_t length = BigEndian32(bytes.data() + at);
    if (length > PNG_UINT_31_MAX || bytes.size() - at - 12 < length) return;  // libpng says why
    const std::uint8_t* type = bytes.data() + at + 4;
    const bool critical = (type[0] & 0x20) == 0;
    const auto crc = static_cast<std::uint32_t>(::crc32(::crc32(0, nullptr, 0), type, length + 4));
    if (critical && crc != BigEndian32(type + 4 + length)) {
      throw ImageError(name, "CRC error in the " +
                                 std::string(reinterpret_cast<const char*>(type), 4) +
                                 " chunk (the file is damaged)");
    }
    if (std::memcmp(type, "IEND", 4) == 0) return;
    at += std::size_t{length} + 12;
  }
}

float Channel8(const png_byte* p) { return static_cast<float>(p[0]) / 255.0f; }
float Channel16(const png_byte* p) {
  return static_cast<float>((unsigned{p[0]} << 8) | unsigned{p[1]}) / 65535.0f;
}

std::vector<Color> ToColors(const Header& h, const png_byte* data) {
  const std::size_t width = h.width, height = h.height;
  const std::size_t channels = static_cast<std::size_t>(h.channels);
  const std::size_t step = h.bitDepth == 16 ? 2 : 1;
  float (*read)(const png_byte*) = h.bitDepth == 16 ? Channel16 : Channel8;
  std::vector<Color> pixels(width * height);
  for (std::size_t row = 0; row < height; ++row) {
    const png_byte* src = data + row * h.rowBytes;
    Color* dst = pixels.data() + (height - 1 - row) * width;  // PNG rows run top to bottom
    for (std::size_t x = 0; x < width; ++x, src += channels * step) {
      Color& c = dst[x];
      switch (channels) {
        case 1:
          c.r = c.g = c.b = read(src);
          c.a = 1;
          break;
        case 2:
          c.r = c.g = c.b = read(src);
          c.a = read(src + step);
          break;
        case 3:
          c = {read(src), read(src + step), read(src + 2 * step), 1};
          break;
        default:
          c = {read(src), read(src + step), read(src + 2 * step), read(src + 3 * step)};
          break;
      }
    }
  }
  return pixels;
}

/// The colours of a palette image's indices, with the alpha of its transparency chunk. An index
/// past the palette is refused: a map drawn with it would otherwise turn silently into walls.
std::vector<Color> ToPaletteColors(const Header& h, const png_byte* data, png_structp png,
                                   png_infop info, const std::string& name) {
  png_colorp palette = nullptr;
  int colours = 0;
  if (png_get_PLTE(png, info, &palette, &colours) == 0 || palette == nullptr) colours = 0;
  png_bytep alpha = nullptr;
  int alphas = 0;
  if (png_get_tRNS(png, info, &alpha, &alphas, nullptr) == 0 || alpha == nullptr) alphas = 0;
  const std::size_t width = h.width, height = h.height;
  std::vector<Color> pixels(width * height);
  for (std::size_t row = 0; row < height; ++row) {
    const png_byte* src = data + row * h.rowBytes;
    Color* dst = pixels.data() + (height - 1 - row) * width;  // PNG rows run top to bottom
    for (std::size_t x = 0; x < width; ++x) {
      const int index = src[x];
      if (index >= colours) {
        throw ImageError(name, "a pixel uses palette index " + std::to_string(index) +
                                   ", but the palette has only " + std::to_string(colours) +
                                   " colours");
      }
      const png_color& p = palette[index];
      dst[x] = {Channel8(&p.red), Channel8(&p.green), Channel8(&p.blue),
                index < alphas ? Channel8(&alpha[index]) : 1.0f};
    }
  }
  return pixels;
}

std::uint8_t To8Bit(float c) {
  if (!(c > 0.0f)) return 0;  // also NaN
  if (c >= 1.0f) return 255;
  return static_cast<std::uint8_t>(std::lround(c * 255.0f));
}

Texture Decode(std::span<const std::uint8_t> bytes, const std::string& name,
               std::int64_t maxPixels) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
    throw ImageError(name, "not a PNG image (bad signature)");
  CheckHeaderSize(bytes, name, maxPixels);
  CheckCriticalChunkCrcs(bytes, name);

  ReadStruct reader;
  if (!reader.Ok()) throw ImageError(name, "out of memory");
  png_set_user_limits(reader.Png(), kMaxImageSide, kMaxImageSide);
  MemoryReader source{bytes.data(), bytes.size(), 0};
  png_set_read_fn(reader.Png(), &source, ReadFromMemory);

  Header header{};
  if (!ReadHeader(reader.Png(), reader.Info(), &header))
    throw ImageError(name, std::string("cannot decode: ") + reader.Message());
  if (header.channels < 1 || header.channels > 4 || (header.bitDepth != 8 && header.bitDepth != 16))
    throw ImageError(name, "unsupported pixel layout");
  // The header was checked above from the raw bytes; libpng's own reading must agree.
  if (header.width == 0 || header.height == 0 || header.width > kMaxImageSide ||
      header.height > kMaxImageSide ||
      std::uint64_t{header.width} * header.height > static_cast<std::uint64_t>(maxPixels))
    throw ImageError(name, "the image is " + SizeText(header.width, header.height) +
                               " pixels, outside the limits");

  // Left uninitialised: a stream that ends early then costs only the rows it really holds.
  std::unique_ptr<png_byte[]> data(new png_byte[header.rowBytes * header.height]);
  std::vector<png_bytep> rows(header.height);
  for (std::size_t row = 0; row < header.height; ++row)
    rows[row] = data.get() + row * header.rowBytes;
  if (!ReadRows(reader.Png(), reader.Info(), rows.data()))
    throw ImageError(name, std::string("cannot decode: ") + reader.Message());
  if (header.palette) {
    return Texture(static_cast<int>(header.width), static_cast<int>(header.height),
                   ToPaletteColors(header, data.get(), reader.Png(), reader.Info(), name));
  }
  return Texture(static_cast<int>(header.width), static_cast<int>(header.height),
                 ToColors(header, data.get()));
}

}  // namespace

std::string PixelLimitText(std::uint64_t width, std::uint64_t height, std::int64_t maxPixels) {
  return "the image is " + SizeText(width, height) + " pixels, more than the limit of " +
         std::to_string(kMaxImageSide) + " per side and " + std::to_string(maxPixels) + " in all";
}

Texture DecodePng(std::span<const std::uint8_t> bytes, const std::string& nameForErrors,
                  std::int64_t maxPixels) {
  maxPixels = std::clamp<std::int64_t>(maxPixels, 1, kMaxImagePixels);
  try {
    return Decode(bytes, nameForErrors, maxPixels);
  } catch (const std::bad_alloc&) {
    throw ImageError(nameForErrors, "not enough memory to decode the image");
  }
}

Texture LoadPng(const std::string& path, std::int64_t maxPixels) {
  std::string content, reason;
  bool missing = false;
  if (!ReadRegularFile(path, content, reason, kMaxDataFileBytes, &missing)) {
    if (missing) throw ImageError(path, "no such file");
    if (std::filesystem::is_directory(path)) throw ImageError(path, "is a folder, not an image file");
    throw ImageError(path, reason);
  }
  const std::vector<std::uint8_t> bytes(content.begin(), content.end());
  return DecodePng(bytes, path, maxPixels);
}

std::vector<std::uint8_t> EncodePng(const Texture& texture) {
  const int width = texture.Width(), height = texture.Height();
  if (width <= 0 || height <= 0)
    throw ImageError(kMemorySource,
                     "cannot encode an empty " + SizeText(width, height) + " texture");
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) *
                                 static_cast<std::size_t>(height) * 4);
  const auto& pixels = texture.Pixels();
  for (int y = 0; y < height; ++y) {
    const Color* src =
        pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    std::uint8_t* dst = rgba.data() + static_cast<std::size_t>(height - 1 - y) *
                                          static_cast<std::size_t>(width) * 4;
    for (int x = 0; x < width; ++x, dst += 4) {
      dst[0] = To8Bit(src[x].r);
      dst[1] = To8Bit(src[x].g);
      dst[2] = To8Bit(src[x].b);
      dst[3] = To8Bit(src[x].a);
    }
  }

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(image, size, 0, rgba.data(), 0, nullptr))
    throw ImageError(kMemorySource, std::string("cannot encode: ") + image.message);
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr))
    throw ImageError(kMemorySource, std::string("cannot encode: ") + image.message);
  out.resize(size);
  return out;
}

void SavePng(const Texture& texture, const std::string& path) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = EncodePng(texture);
  } catch (const ImageError& e) {
    throw ImageError(path, e.Reason());
  }
  std::string error;
  const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!WriteFileAtomically(path, content, error, 0644)) throw ImageError(path, error);
}

}  // namespace engine
