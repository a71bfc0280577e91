#pragma once
// An RGBA texture with readable and writable pixels, and its PNG form.
// Pixel (x, y) counts from the left (x) and bottom (y) edges, as the game's maps do; PNG rows run
// top to bottom, so reading and writing PNG flips rows.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/color.hpp"

namespace engine {

enum class FilterMode { Point, Bilinear };
enum class WrapMode { Clamp, Repeat };

class Texture {
 public:
  Texture() = default;
  Texture(int width, int height);  // every pixel (0, 0, 0, 0)
  /// A texture holding `pixels`, row by row from the bottom; it must hold width x height colours.
  Texture(int width, int height, std::vector<Color> pixels);

  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] int Height() const { return height_; }
  /// The pixel as four floats in 0..1. Outside the texture the wrap mode decides (Clamp: the
  /// nearest edge pixel). An empty texture gives (0, 0, 0, 0).
  [[nodiscard]] Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, const Color& c);  // outside the texture: ignored
  /// Sets every pixel, row by row from the bottom; `pixels` must hold Width() x Height() colours.
  void SetPixels(const std::vector<Color>& pixels);
  [[nodiscard]] const std::vector<Color>& Pixels() const { return pixels_; }
  /// Marks the pixel changes as done; the renderer uploads a texture again after Apply.
  void Apply() { ++version_; }
  [[nodiscard]] std::uint64_t Version() const { return version_; }

  FilterMode filterMode = FilterMode::Bilinear;
  WrapMode wrapMode = WrapMode::Repeat;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Color> pixels_;
  std::uint64_t version_ = 0;
};

}  // namespace engine
