/*
 * Stores an image as one flat vector, row after row, with pixel (x, y) at index y * width + x.
 * Reads outside the image are wrapped or clamped, writes there are dropped, and the size is fixed
 * once constructed, so the vector keeps width x height entries.
 */
#include "engine/io/texture.hpp"

#include <utility>

#include "engine/core/object.hpp"

namespace engine {
namespace {

// The index along one axis that the wrap mode maps `i` to, for a side of `n` > 0 pixels.
int WrapIndex(int i, int n, WrapMode mode) {
  if (i >= 0 && i < n) return i;
  if (mode == WrapMode::Clamp) return i < 0 ? 0 : n - 1;
  // The remainder takes the sign of `i`, so negatives are shifted up: with n = 4, -1 gives -1 and
  // then 3, while 5 gives 1.
  const int m = i % n;
  return m < 0 ? m + n : m;
}

std::size_t PixelCount(int width, int height) {
  HOPFILL_ASSERT(width >= 0 && height >= 0, "A texture's width and height cannot be negative");
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

}  // namespace

Texture::Texture(int width, int height)
    : width_(width), height_(height), pixels_(PixelCount(width, height), Color::Clear()) {}

Texture::Texture(int width, int height, std::vector<Color> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {
  HOPFILL_ASSERT(pixels_.size() == PixelCount(width, height),
                 "Texture(width, height, pixels) needs width x height pixels");
}

Color Texture::GetPixel(int x, int y) const {
  // Must come before WrapIndex, which would divide by zero or return index -1 for an empty side.
  if (width_ == 0 || height_ == 0) return Color::Clear();
  x = WrapIndex(x, width_, wrapMode);
  y = WrapIndex(y, height_, wrapMode);
  return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                 static_cast<std::size_t>(x)];
}

void Texture::SetPixel(int x, int y, const Color& c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
          static_cast<std::size_t>(x)] = c;
}

void Texture::SetPixels(const std::vector<Color>& pixels) {
  HOPFILL_ASSERT(pixels.size() == pixels_.size(), "SetPixels() needs Width() x Height() colours");
  pixels_ = pixels;
}

}  // namespace engine
