#pragma once
// Colours are four single-precision floats in 0..1.
#include <cstdint>

namespace engine {

struct Color {
  float r = 0, g = 0, b = 0, a = 1;

  friend constexpr bool operator==(const Color&, const Color&) = default;  // exact, all four

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Green() { return {0, 1, 0, 1}; }
  static constexpr Color Blue() { return {0, 0, 1, 1}; }
  static constexpr Color Yellow() { return {1, 1, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

/// The colour match used by every decoding of an image by colour: the sum of the squared
/// differences of r, g, b and a is below 9.99999944e-11 (for 8-bit images, exact equality).
[[nodiscard]] constexpr bool ColorsMatch(const Color& x, const Color& y) {
  const float dr = x.r - y.r, dg = x.g - y.g, db = x.b - y.b, da = x.a - y.a;
  return dr * dr + dg * dg + db * db + da * da < 9.99999944e-11f;
}

[[nodiscard]] constexpr Color LerpUnclamped(const Color& x, const Color& y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
          x.a + (y.a - x.a) * t};
}

}  // namespace engine
