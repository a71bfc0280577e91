#pragma once
// Reading and writing PNG images as textures.
//
// Decoding accepts every PNG colour type (palette, grey, grey + alpha, RGB, RGBA), every bit depth
// and interlaced images. Channels keep their stored values: an 8-bit channel c reads as c / 255, a
// 16-bit one as c / 65535 (bit depths below 8 are first scaled to 8 bits), with no gamma or colour
// management applied, because the game decodes its maps by exact colour. An image without alpha
// reads with alpha 1. Rows are flipped so that texture pixel (0, 0) is the image's bottom-left one.
//
// An image that cannot be read throws ImageError naming the file (or "<memory>") and the reason;
// nothing else escapes for bad input. Sizes are checked against the limits below from the header,
// before anything is allocated for the pixels.
//
// Encoding writes 8-bit RGBA: each channel becomes round(c * 255) after clamping c to 0..1.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/io/texture.hpp"

namespace engine {

/// An image that could not be read or written. what() is "<source>: <reason>".
class ImageError : public std::runtime_error {
 public:
  ImageError(std::string source, std::string reason);
  /// The file's path, or "<memory>" for bytes that came from no file.
  [[nodiscard]] const std::string& Source() const { return source_; }
  [[nodiscard]] const std::string& Reason() const { return reason_; }

 private:
  std::string source_;
  std::string reason_;
};

/// The largest image the decoder accepts: no side above kMaxImageSide pixels and no more than
/// kMaxImagePixels pixels in all (a 16384 x 1024 image is the largest of that width). A decoded
/// pixel takes 16 bytes, so the largest image takes 256 MiB; a caller may ask for less.
inline constexpr int kMaxImageSide = 16384;
inline constexpr std::int64_t kMaxImagePixels = std::int64_t{16} * 1024 * 1024;

/// The reason an image of `width` x `height` pixels is refused under a limit of `maxPixels`.
[[nodiscard]] std::string PixelLimitText(std::uint64_t width, std::uint64_t height,
                                         std::int64_t maxPixels);

/// The name errors give for bytes that came from no file.
inline constexpr const char* kMemorySource = "<memory>";

/// Decodes the PNG in `bytes`; errors name `nameForErrors`. An image of more than `maxPixels`
/// pixels (at most kMaxImagePixels) is refused from its header, before anything is decoded.
[[nodiscard]] Texture DecodePng(std::span<const std::uint8_t> bytes,
                                const std::string& nameForErrors = kMemorySource,
                                std::int64_t maxPixels = kMaxImagePixels);
/// Reads and decodes the PNG file at `path`. A missing or unreadable file is an ImageError too.
[[nodiscard]] Texture LoadPng(const std::string& path, std::int64_t maxPixels = kMaxImagePixels);

/// The texture as an 8-bit RGBA PNG. An empty texture (no pixels) cannot be a PNG: ImageError.
[[nodiscard]] std::vector<std::uint8_t> EncodePng(const Texture& texture);
/// Writes EncodePng(texture) to `path`, replacing any earlier file. The bytes go to a side file in
/// the same folder that is flushed and then renamed over `path`, so a crash leaves either the old
/// file or the new one. The folder must exist. Throws ImageError (naming `path`) on failure; the
/// earlier file is then left as it was.
void SavePng(const Texture& texture, const std::string& path);

}  // namespace engine
