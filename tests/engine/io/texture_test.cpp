/*
 * Checks how a texture stores pixels, what happens beyond its edges, and when its version moves.
 * Numbered() fills a small texture with colours that encode their coordinates and At() rebuilds
 * the colour for a given pair, so a read that lands on the wrong pixel shows as a wrong colour.
 * Writes are read back through GetPixel or as the whole vector; Apply is the step that moves the
 * version.
 */
#include "engine/io/texture.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Color;
using engine::Texture;
using engine::WrapMode;

// A 3 x 2 texture whose pixel (x, y) is (x / 10, y / 10, 0.5, 1): every pixel tells where it is.
Texture Numbered() {
  Texture t(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) t.SetPixel(x, y, Color{x / 10.0f, y / 10.0f, 0.5f, 1});
  return t;
}

Color At(int x, int y) { return Color{x / 10.0f, y / 10.0f, 0.5f, 1}; }

TEST(Texture, StartsClearAndStoresRowsFromTheBottom) {
  Texture t(3, 2);
  EXPECT_EQ(t.Pixels(), std::vector<Color>(6, Color::Clear()));
  t.SetPixel(2, 1, Color::Red());
  t.SetPixel(0, 0, Color::Green());
  EXPECT_EQ(t.Pixels()[0], Color::Green());  // (0, 0) is the first pixel of the bottom row
  // The index is y * width + x: (2, 1) in a texture 3 wide is 1 * 3 + 2 = 5, the last of six.
  EXPECT_EQ(t.Pixels()[5], Color::Red());
  EXPECT_EQ(t.GetPixel(2, 1), Color::Red());
  EXPECT_EQ(t.GetPixel(1, 1), Color::Clear());
}

TEST(Texture, ReadsOutsideByWrapMode) {
  struct Case {
    WrapMode mode;
    int x, y;
    int wantX, wantY;
  };
  // Repeat must fold negatives upwards: on 3 x 2, (7, -3) becomes (1, 1), where C++'s % would
  // leave -1 for y.
  const Case cases[] = {
      {WrapMode::Clamp, -1, 0, 0, 0},     {WrapMode::Clamp, 3, 1, 2, 1},
      {WrapMode::Clamp, 100, -100, 2, 0}, {WrapMode::Clamp, -5, 7, 0, 1},
      {WrapMode::Repeat, -1, 0, 2, 0},    {WrapMode::Repeat, 3, 1, 0, 1},
      {WrapMode::Repeat, 7, -3, 1, 1},    {WrapMode::Repeat, -6, -4, 0, 0},
      {WrapMode::Clamp, 1, 1, 1, 1},      {WrapMode::Repeat, 2, 0, 2, 0},
  };
  Texture t = Numbered();
  for (const Case& c : cases) {
    t.wrapMode = c.mode;
    EXPECT_EQ(t.GetPixel(c.x, c.y), At(c.wantX, c.wantY))
        << (c.mode == WrapMode::Clamp ? "clamp" : "repeat") << " (" << c.x << ", " << c.y << ")";
  }
}

TEST(Texture, WritesOutsideAreIgnored) {
  Texture t = Numbered();
  const std::vector<Color> before = t.Pixels();
  // (3, 0) needs a check of x itself, since its index 0 * 3 + 3 = 3 exists and belongs to (0, 1).
  for (const auto& [x, y] :
       std::vector<std::pair<int, int>>{{-1, 0}, {3, 0}, {0, 2}, {0, -1}, {99, 99}})
    t.SetPixel(x, y, Color::Red());
  EXPECT_EQ(t.Pixels(), before);
}

TEST(Texture, AnEmptyTextureReadsClear) {
  for (const WrapMode mode : {WrapMode::Clamp, WrapMode::Repeat}) {
    Texture t;
    t.wrapMode = mode;
    EXPECT_EQ(t.GetPixel(0, 0), Color::Clear());
    EXPECT_EQ(t.GetPixel(-3, 4), Color::Clear());
    // Zero width alone makes this empty: Clamp has no last column to use and Repeat has no width
    // to divide by.
    Texture flat(0, 4);
    flat.wrapMode = mode;
    EXPECT_EQ(flat.GetPixel(0, 1), Color::Clear());
  }
}

TEST(Texture, SetPixelsReplacesAllAndApplyMarksAVersion) {
  Texture t(2, 2);
  const std::vector<Color> all = {Color::Red(), Color::Green(), Color::Blue(), Color::Yellow()};
  const auto v0 = t.Version();
  t.SetPixels(all);
  EXPECT_EQ(t.Version(), v0);  // writes alone upload nothing
  EXPECT_EQ(t.GetPixel(1, 0), Color::Green());
  EXPECT_EQ(t.GetPixel(0, 1), Color::Blue());
  t.Apply();
  t.Apply();
  EXPECT_EQ(t.Version(), v0 + 2);

  const Texture built(2, 2, all);
  EXPECT_EQ(built.Pixels(), all);
}

TEST(TextureDeathTest, SetPixelsOfTheWrongSizeStops) {
  Texture t(2, 2);
  // The expected text is a regular expression, so its parentheses are escaped.
  EXPECT_DEATH(t.SetPixels(std::vector<Color>(3)),
               "SetPixels\\(\\) needs Width\\(\\) x Height\\(\\) colours");
  EXPECT_DEATH(Texture(2, 2, std::vector<Color>(5)), "needs width x height pixels");
}

}  // namespace
