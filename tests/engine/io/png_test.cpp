/*
 * Tests the engine's PNG reading and writing. Decoding is compared with a pixel formula and
 * literal channel values, and encoding with libpng's own reader and with round trips through the
 * engine's decoder. A Texture counts rows from the bottom while a PNG stores the top row first, so
 * several checks turn on which row lands where. Colours are compared as exact floats, which works
 * because the expected values are made by the same kind of division as the decoded ones. Refusals
 * are expected as ImageError, with the source and the reason checked apart.
 */
#include "engine/io/png.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <png.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "tests/common/test_world.hpp"

namespace {

using engine::Color;
using engine::ImageError;
using engine::Texture;

std::string Fixture(const std::string& name) { return testing_world::TestData("png/" + name); }

// A file that cannot be opened gives an empty vector, not an error, so a missing file looks the
// same as an empty one here.
std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The picture every family fixture shows (see tests/data/png/make_fixtures.py): pixel (x, y),
// from the bottom-left, has palette index (x + 3y) % n; in the alpha families index 7 is clear.
constexpr int kWidth = 9, kHeight = 7;
// Index 7 keeps its colour (200, 100, 50) in the alpha families although it is clear there, so a
// decoder that blackens clear pixels fails.
constexpr int kColours[8][3] = {{255, 255, 255}, {0, 0, 0},     {255, 0, 0},  {0, 0, 255},
                                {0, 255, 0},     {255, 255, 0}, {17, 34, 51}, {200, 100, 50}};
// Each grey is a multiple of 17, the step between 4-bit greys widened to 8 bits (8 * 17 = 136), so
// the 4-bit fixtures can share this table with the 8-bit and 16-bit ones.
constexpr int kGreys[8] = {0, 255, 17, 34, 136, 204, 51, 119};
// The four 2-bit levels widened to 8 bits: level * 85.
constexpr int kGreys2Bit[4] = {0, 85, 170, 255};
constexpr int kGreys1Bit[2] = {0, 255};

// Fixtures in one family must decode to the same pixels. The 2-bit and 1-bit greys stand apart
// because they have too few levels for the eight-colour picture.
enum class Family { Colour, ColourAlpha, Grey, GreyAlpha, Grey2Bit, Grey1Bit };

// The int is exact as a float and the division rounds once, so equal ratios give equal floats:
// 65535 = 257 * 255, hence Of16(c * 257) == Of8(c).
float Of8(int c) { return static_cast<float>(c) / 255.0f; }
float Of16(int c) { return static_cast<float>(c) / 65535.0f; }

// Pixel (2, 1) has index 2 + 3 = 5, which is yellow; pixel (4, 1) has index 7, which is clear in
// the alpha families and opaque in the others.
Color Expected(Family family, int x, int y) {
  const int i8 = (x + 3 * y) % 8;
  switch (family) {
    case Family::Colour:
    case Family::ColourAlpha: {
      const float a = family == Family::ColourAlpha && i8 == 7 ? 0.0f : 1.0f;
      return {Of8(kColours[i8][0]), Of8(kColours[i8][1]), Of8(kColours[i8][2]), a};
    }
    case Family::Grey:
    case Family::GreyAlpha: {
      const float a = family == Family::GreyAlpha && i8 == 7 ? 0.0f : 1.0f;
      return {Of8(kGreys[i8]), Of8(kGreys[i8]), Of8(kGreys[i8]), a};
    }
    // The index wraps at 4 here, so i8 is not used: pixel (2, 1) has 5 % 4 = 1, grey 85.
    case Family::Grey2Bit: {
      const float g = Of8(kGreys2Bit[(x + 3 * y) % 4]);
      return {g, g, g, 1};
    }
    case Family::Grey1Bit: {
      const float g = Of8(kGreys1Bit[(x + 3 * y) % 2]);
      return {g, g, g, 1};
    }
  }
  // Each named family has returned by now; this return only covers a value outside the enum.
  return {};
}

struct FamilyCase {
  const char* file;
  Family family;
};

// Every colour type, bit depth and interlacing; 16-bit fixtures store c * 257, which reads as
// exactly the same float as the 8-bit c.
constexpr FamilyCase kFamilyCases[] = {
    {"rgb8.png", Family::Colour},
    {"rgb16.png", Family::Colour},
    {"rgb16_interlaced.png", Family::Colour},
    {"rgb8_gamma1.png", Family::Colour},
    {"rgb8_bad_text_crc.png", Family::Colour},
    {"palette8.png", Family::Colour},
    {"palette4.png", Family::Colour},
    {"rgba8.png", Family::ColourAlpha},
    {"rgba16.png", Family::ColourAlpha},
    {"rgba8_interlaced.png", Family::ColourAlpha},
    {"palette8_trns.png", Family::ColourAlpha},
    {"palette4_trns.png", Family::ColourAlpha},
    {"palette4_trns_interlaced.png", Family::ColourAlpha},
    {"rgb8_trns.png", Family::ColourAlpha},
    {"rgb16_trns.png", Family::ColourAlpha},
    {"grey8.png", Family::Grey},
    {"grey16.png", Family::Grey},
    {"grey4.png", Family::Grey},
    {"grey4_interlaced.png", Family::Grey},
    {"grey2.png", Family::Grey2Bit},
    {"grey1.png", Family::Grey1Bit},
    {"grey_alpha8.png", Family::GreyAlpha},
    {"grey_alpha16.png", Family::GreyAlpha},
    {"grey_alpha16_interlaced.png", Family::GreyAlpha},
    {"grey8_trns.png", Family::GreyAlpha},
    {"grey16_trns.png", Family::GreyAlpha},
};

class PngFamily : public ::testing::TestWithParam<FamilyCase> {};

// The size is asserted before the loop so that no pixel is read from a picture of another shape.
// The first wrong pixel ends the test, which keeps a broken decoder from reporting up to 63
// failures for one file.
TEST_P(PngFamily, DecodesToThePictureFromTheBottomLeft) {
  const FamilyCase& c = GetParam();
  const Texture t = engine::LoadPng(Fixture(c.file));
  ASSERT_EQ(t.Width(), kWidth);
  ASSERT_EQ(t.Height(), kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Color got = t.GetPixel(x, y), want = Expected(c.family, x, y);
      ASSERT_EQ(got, want) << c.file << " pixel (" << x << ", " << y << "): got (" << got.r << ", "
                           << got.g << ", " << got.b << ", " << got.a << ")";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllColourTypes, PngFamily, ::testing::ValuesIn(kFamilyCases),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so the extension is cut: "grey4_interlaced.png" becomes
                           // "grey4_interlaced". Names must also be unique, so two cases may not
                           // share a file name up to the first dot.
                           std::string name = info.param.file;
                           name = name.substr(0, name.find('.'));
                           return name;
                         });

// 16-bit values off the 8-bit grid, in files with a gamma chunk of 1/2.2 and alpha below 1: a
// decoder that converts gamma, premultiplies alpha or drops to 8 bits reads other values.
TEST(PngDecode, SixteenBitChannelsReadExactlyWithoutGammaOrPremultiplying) {
  struct Case {
    const char* file;
    int top[2][4];  // PNG's first row, left to right: r, g, b, a
    int bottom[2][4];
  };
  // 12345 lies between 48 * 257 = 12336 and 49 * 257 = 12593, so a trip through 8 bits cannot give
  // it back. The last grey pixel has alpha 0 but value 30000, which premultiplying would turn into
  // 0.
  const Case cases[] = {
      {"exact_rgba16.png",
       {{1, 12345, 65534, 32768}, {65535, 0, 4660, 1}},
       {{40000, 20000, 10000, 65535}, {7, 8, 9, 30000}}},
      {"exact_grey_alpha16.png",
       {{12345, 12345, 12345, 32768}, {1, 1, 1, 65534}},
       {{65535, 65535, 65535, 1}, {30000, 30000, 30000, 0}}},
  };
  for (const Case& c : cases) {
    const Texture t = engine::LoadPng(Fixture(c.file));
    ASSERT_EQ(t.Width(), 2);
    ASSERT_EQ(t.Height(), 2);
    for (int x = 0; x < 2; ++x) {
      const int* top = c.top[x];
      const int* bottom = c.bottom[x];
      // The file's first row is the upper one, so in a texture two pixels high it is y = 1.
      EXPECT_EQ(t.GetPixel(x, 1), (Color{Of16(top[0]), Of16(top[1]), Of16(top[2]), Of16(top[3])}))
          << c.file << " x " << x;
      EXPECT_EQ(t.GetPixel(x, 0),
                (Color{Of16(bottom[0]), Of16(bottom[1]), Of16(bottom[2]), Of16(bottom[3])}))
          << c.file << " x " << x;
    }
  }
}

TEST(PngDecode, AcceptsTheLargestSide) {
  const Texture t = engine::LoadPng(Fixture("widest.png"));
  ASSERT_EQ(t.Width(), engine::kMaxImageSide);
  ASSERT_EQ(t.Height(), 1);
  EXPECT_EQ(t.GetPixel(0, 0), Color::Black());
  // The last two pixels differ, so a row that is cut short or shifted by one pixel at the far end
  // shows up.
  EXPECT_EQ(t.GetPixel(engine::kMaxImageSide - 2, 0), Color::Black());
  EXPECT_EQ(t.GetPixel(engine::kMaxImageSide - 1, 0), Color::White());
}

struct RefusalCase {
  const char* file;
  const char* reason;  // a part of the reason that says what is wrong
};

class PngRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Runs each broken file through both ways in: from its path, where the error must name that path,
// and from bytes, where no name is passed and the source must be "<memory>". The reason is
// searched for a part only, which leaves room for more words around it.
TEST_P(PngRefusal, NamesTheFileAndTheReason) {
  const RefusalCase& c = GetParam();
  const std::string path = Fixture(c.file);
  for (const bool fromFile : {true, false}) {
    const std::string source = fromFile ? path : "<memory>";
    try {
      if (fromFile) {
        (void)engine::LoadPng(path);
      } else {
        (void)engine::DecodePng(ReadBytes(path));
      }
      // This does not throw, so the loop still tries the other way in. An exception of another
      // type is not caught below and fails the test too.
      ADD_FAILURE() << c.file << " was accepted";
    } catch (const ImageError& e) {
      EXPECT_EQ(e.Source(), source);
      EXPECT_EQ(std::string(e.what()), source + ": " + e.Reason());
      EXPECT_NE(e.Reason().find(c.reason), std::string::npos)
          << c.file << ": the reason is \"" << e.Reason() << "\"";
    }
  }
}

// The size cases each break a different limit: 16385 x 1 is one pixel too wide though small in
// all, while 8193 x 8193 keeps within the side limit but has 67125249 pixels, more than 16777216.
constexpr RefusalCase kRefusals[] = {
    {"empty.png", "bad signature"},
    {"bad_signature.png", "bad signature"},
    {"bad_crc.png", "CRC error"},
    {"bad_adler.png", "incorrect data check"},
    {"width0.png", "width is 0"},
    {"height0.png", "height is 0"},
    {"huge.png", "the image is 30000 x 30000 pixels, more than the limit of 16384 per side"},
    {"too_wide.png", "16385 x 1 pixels"},
    {"too_many_pixels.png",
     "8193 x 8193 pixels, more than the limit of 16384 per side and 16777216 in all"},
    {"truncated.png", "the file ends early"},
    {"short_stream.png", "Not enough image data"},
    {"no_iend.png", "the file ends early"},
    {"palette_index_past_end.png", "a pixel uses palette index 4, but the palette has only 4 colours"},
};

INSTANTIATE_TEST_SUITE_P(BrokenFiles, PngRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

// An image is refused from the size its header declares, before a byte of it is decoded: the
// bytes after the header are not even an image here.
TEST(PngDecode, RefusesFromTheHeaderASizeAboveTheLimitItIsGiven) {
  std::vector<std::uint8_t> png = engine::EncodePng(Texture(4, 4));
  // Copies the valid PNG and overwrites the declared size. Width starts at byte 16, after the
  // 8-byte signature, the 4-byte chunk length and the 4-byte chunk type; height follows at 20.
  // Both are big-endian, so 8192 (0x2000) becomes 0, 0, 32, 0. The header's checksum is not
  // recomputed, so the expected reason also requires the size to be judged ahead of a checksum
  // complaint.
  const auto declare = [&png](std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> out = png;
    for (int i = 0; i < 4; ++i) {
      out[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
      out[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
    return out;
  };
  struct Case {
    std::uint32_t width, height;
    std::int64_t limit;
    const char* reason;  // "" accepted
  };
  // 8192 x 8192 is 67108864 pixels, above the default total though each side is allowed. The 4 x 4
  // pair pins the edge: 16 pixels are refused at a limit of 15 and accepted at 16, so the limit
  // itself is allowed.
  const Case cases[] = {
      {8192, 8192, engine::kMaxImagePixels,
       "the image is 8192 x 8192 pixels, more than the limit of 16384 per side and 16777216 in all"},
      {4, 4, 15, "the image is 4 x 4 pixels, more than the limit of 16384 per side and 15 in all"},
      {4, 4, 16, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    // The 4 x 4 cases use the untouched file, since the last of them has to decode completely.
    const auto bytes = c.width == 4 ? png : declare(c.width, c.height);
    try {
      const Texture t = engine::DecodePng(bytes, "<memory>", c.limit);
      // Reaching this line is right only for the case with an empty reason; for the others the
      // comparison fails and shows the refusal that was expected.
      EXPECT_EQ(std::string(c.reason), "") << "accepted";
      EXPECT_EQ(t.Width(), 4);
    } catch (const ImageError& e) {
      EXPECT_EQ(e.Reason(), c.reason);
    }
  }
}

TEST(PngLoad, RefusesWhatIsNoFile) {
  const std::string dir = testing_world::MakeTempDir("hopfill-png");
  struct Case {
    std::string path;
    const char* reason;
  };
  // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a loader
  // that did so would hang this test instead of failing it.
  ASSERT_EQ(::mkfifo((dir + "/pipe.png").c_str(), 0600), 0);
  // /dev/zero has no end, so it too has to be refused by its kind and not by reading it to the
  // end.
  const Case cases[] = {{dir + "/missing.png", "no such file"},
                        {dir, "is a folder, not an image file"},
                        {dir + "/pipe.png", "it is a named pipe, not a file"},
                        {"/dev/zero", "it is a device, not a file"}};
  for (const Case& c : cases) {
    try {
      (void)engine::LoadPng(c.path);
      ADD_FAILURE() << c.path << " was accepted";
    } catch (const ImageError& e) {
      EXPECT_EQ(e.Source(), c.path);
      EXPECT_EQ(e.Reason(), c.reason);
    }
  }
  std::filesystem::remove_all(dir);
}

// Reads an encoded PNG with libpng's own simplified reader, top row first, so that the encoder's
// row order is checked against something other than our decoder.
std::vector<std::uint8_t> RawRgbaTopFirst(const std::vector<std::uint8_t>& png, int& width,
                                          int& height) {
  // libpng checks the version field, so it must be set before reading begins. On failure the
  // result is empty and width and height keep the caller's values.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
  // The format has to be chosen between the two read calls: PNG_IMAGE_SIZE computes the buffer
  // size from it and from the dimensions the first call filled in.
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> out(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, top row first. No background or colour map is
  // needed for RGBA output.
  if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) return {};
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return out;
}

TEST(PngEncode, WritesBottomRowLastAsEightBitRgba) {
  Texture t(3, 2);
  t.SetPixel(0, 0, Color::Red());              // bottom-left
  t.SetPixel(2, 1, Color{0, 0, 1, Of8(128)});  // top-right, translucent
  int width = 0, height = 0;
  const auto raw = RawRgbaTopFirst(engine::EncodePng(t), width, height);
  ASSERT_EQ(width, 3);
  ASSERT_EQ(height, 2);
  ASSERT_EQ(raw.size(), 24u);
  // Pixels that were never set are expected as clear black. Red at (0, 0) must start at byte 12,
  // the beginning of the second and last row of 3 * 4 bytes.
  const std::vector<std::uint8_t> want = {
      0,   0, 0, 0,   0, 0, 0, 0, 0, 0, 255, 128,  // top row
      255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0,   0,    // bottom row
  };
  EXPECT_EQ(raw, want);
}

TEST(PngEncode, RoundsAndClampsEachChannel) {
  struct Case {
    float in;
    int out;
  };
  // Channels are rounded, not cut off: 0.5 * 255 = 127.5 gives 128, and 127.6 gives 128 where
  // cutting would give 127. Values out of range, infinities included, go to the nearer end, and
  // NaN becomes 0.
  const Case cases[] = {
      {0.0f, 0},
      {1.0f, 255},
      {Of8(1), 1},
      {Of8(254), 254},
      {0.5f, 128},
      {127.4f / 255, 127},
      {127.6f / 255, 128},
      {-0.25f, 0},
      {1.75f, 255},
      {std::numeric_limits<float>::infinity(), 255},
      {-std::numeric_limits<float>::infinity(), 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) {
    Texture t(1, 1);
    // The same value goes into alpha as well, so alpha must follow the same rounding, and colours
    // under a partial alpha must come back unscaled.
    t.SetPixel(0, 0, Color{c.in, c.in, c.in, c.in});
    const Texture back = engine::DecodePng(engine::EncodePng(t));
    const float want = Of8(c.out);
    EXPECT_EQ(back.GetPixel(0, 0), (Color{want, want, want, want})) << "channel " << c.in;
  }
}

TEST(PngEncode, EveryEightBitValueSurvivesARoundTrip) {
  Texture t(256, 3);
  for (int x = 0; x < 256; ++x) {
    // At x = 0 this pixel has green 255 under alpha 0, so the colour of a fully clear pixel has to
    // survive as well.
    t.SetPixel(x, 0, Color{Of8(x), Of8(255 - x), Of8(x / 2), Of8(x)});
    t.SetPixel(x, 1, Color{Of8(255 - x), Of8(x), Of8(7), 1});
    t.SetPixel(x, 2, Color{Of8(x), Of8(x), Of8(x), Of8(255 - x)});
  }
  const Texture back = engine::DecodePng(engine::EncodePng(t));
  ASSERT_EQ(back.Width(), 256);
  ASSERT_EQ(back.Height(), 3);
  EXPECT_EQ(back.Pixels(), t.Pixels());
}

// Either side being 0 leaves no pixels, so a height of 5 does not save the second texture.
TEST(PngEncode, RefusesAnEmptyTexture) {
  EXPECT_THROW((void)engine::EncodePng(Texture()), ImageError);
  EXPECT_THROW((void)engine::EncodePng(Texture(0, 5)), ImageError);
}

TEST(PngSave, ReplacesTheFileAndLeavesNoSideFile) {
  const std::string dir = testing_world::MakeTempDir("hopfill-png");
  const std::string path = dir + "/board.png";
  Texture first(2, 2);
  first.SetPixel(1, 0, Color::Yellow());
  engine::SavePng(first, path);
  // Both textures hold four pixels, so the width is what tells the new shape from the old one.
  Texture second(4, 1);
  second.SetPixel(3, 0, Color::Green());
  engine::SavePng(second, path);

  const Texture back = engine::LoadPng(path);
  EXPECT_EQ(back.Width(), 4);
  EXPECT_EQ(back.Pixels(), second.Pixels());
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename());
  // The folder must hold exactly this one name, so a side file left under any name fails the
  // check.
  EXPECT_EQ(names, std::vector<std::string>{"board.png"});
  std::filesystem::remove_all(dir);
}

TEST(PngSave, AFailedSaveNamesThePathAndKeepsTheEarlierFile) {
  const std::string dir = testing_world::MakeTempDir("hopfill-png");
  const std::string path = dir + "/board.png";
  Texture kept(1, 1);
  kept.SetPixel(0, 0, Color::Blue());
  engine::SavePng(kept, path);
  const auto before = ReadBytes(path);

  struct Case {
    std::string path;
    Texture texture;
  };
  // One save fails because there is nothing to encode, the other because its folder does not
  // exist. Both must report the path given to SavePng.
  const Case cases[] = {
      {path, Texture()},  // nothing to encode
      {dir + "/no-such-folder/board.png", Texture(1, 1)},
  };
  for (const Case& c : cases) {
    try {
      engine::SavePng(c.texture, c.path);
      ADD_FAILURE() << c.path << " was written";
    } catch (const ImageError& e) {
      EXPECT_EQ(e.Source(), c.path);
    }
  }
  // Compares bytes, not pixels, so even rewriting the same picture in another encoding would be
  // noticed.
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  std::filesystem::remove_all(dir);
}

}  // namespace
