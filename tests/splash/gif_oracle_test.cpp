// Our decoder against giflib, pixel for pixel and palette entry for entry: the logo,
// pictures giflib's encoder writes, and streams of our own encoder that giflib's
// encoder never writes (clears where we want them, a table left full).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decode_support.h"
#include "gif_builder.h"
#include "giflib_oracle.h"
#include "logo_support.h"

namespace kv::test {
namespace {

// A background no test picture uses, and a second one to show that every pixel the
// image covers was written.
constexpr std::uint8_t kFills[] = {0x00, 0xFF};

// The frame and the colour table ours gives equal giflib's, placed and clipped.
// An image that reaches the screen's last row ends there, before its end code.
void ExpectSameAsGiflib(const Bytes& bytes) {
  std::string why;
  const auto oracle = DecodeWithGiflib(bytes, &why);
  ASSERT_TRUE(oracle) << "giflib cannot read the picture: " << why;
  const GifDecodeStop expectedStop =
      oracle->top + oracle->height >= 200 ? GifDecodeStop::kPastBottom : GifDecodeStop::kEndCode;
  for (const std::uint8_t fill : kFills) {
    const Decoded ours = Decode(bytes, fill);
    ASSERT_EQ(ours.layout.error, GifLayoutError::kNone);
    EXPECT_EQ(ours.stop, expectedStop);
    EXPECT_EQ(ours.layout.left, oracle->left);
    EXPECT_EQ(ours.layout.top, oracle->top);
    EXPECT_EQ(ours.layout.width, oracle->width);
    EXPECT_EQ(ours.layout.height, oracle->height);
    EXPECT_EQ(FrameDiff(ours.frame, PlaceOnScreen(*oracle, fill)), "") << "fill " << int{fill};
  }

  const GifLayout layout = ReadGifLayout(bytes);
  ASSERT_EQ(layout.paletteEntries, oracle->paletteEntries);
  std::array<std::uint8_t, kGifColourTableBytes> table;
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(i % 64);
  const auto defaults = table;
  ApplyGifPalette(layout, table);
  for (int entry = 0; entry < 256; ++entry) {
    for (int c = 0; c < 3; ++c) {
      const std::size_t at = static_cast<std::size_t>(entry * 3 + c);
      const int expected = entry == 0                       ? 0
                           : entry < oracle->paletteEntries ? oracle->palette[entry][c] / 4
                                                            : defaults[at];
      ASSERT_EQ(table[at], expected) << "entry " << entry << ", component " << c;
    }
  }
}

TEST(GifAgainstGiflib, TheLogo) {
  const Bytes logo = ReadLogo();
  ASSERT_GT(logo.size(), 1000u) << "release/files/TOBREK.GIF missing";
  const GifLayout layout = ReadGifLayout(logo);
  ASSERT_EQ(layout.error, GifLayoutError::kNone);
  EXPECT_EQ(layout.paletteEntries, 256);
  EXPECT_EQ(layout.width, 320);
  EXPECT_EQ(layout.height, 200);
  EXPECT_FALSE(layout.interlaced);
  EXPECT_EQ(layout.minCodeSize, 8);
  ExpectSameAsGiflib(logo);
}

// Smooth runs as well as noise, so that long strings come up too.
Picture Bands(int colours, int width, int height) {
  Picture picture;
  picture.colours = colours;
  picture.width = width;
  picture.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.pixels.push_back(static_cast<std::uint8_t>((x / 7 + y / 3) % colours));
  return picture;
}

Bytes ApplicationExtension() {
  Bytes block{0x21, 0xFF, 11};
  for (const char c : std::string("NETSCAPE2.0")) block.push_back(static_cast<std::uint8_t>(c));
  block.insert(block.end(), {3, 1, 0, 0, 0});
  return block;
}

Bytes GraphicControlExtension() { return {0x21, 0xF9, 4, 0x01, 0, 0, 0, 0}; }

TEST(GifAgainstGiflib, PicturesOfGiflibsEncoder) {
  struct Case {
    const char* name;
    Picture picture;
  };
  std::vector<Case> cases;
  {
    Picture p = NoisePicture(16, 40, 30, 1);
    p.gif89 = false;
    cases.push_back({"GIF87a, 16 colours", p});
  }
  {
    Picture p = Bands(256, 64, 40);
    p.extensions = {Extension(0xFE, "Made by the decoder tests, in two sub-blocks of 20", 20),
                    ApplicationExtension(), GraphicControlExtension(), Extension(0xFE, "!")};
    cases.push_back({"comment, application and graphic-control extensions in a row", p});
  }
  {
    Picture p = NoisePicture(4, 50, 20, 2);
    p.withGlobalPalette = false;
    cases.push_back({"no global palette", p});
  }
  cases.push_back({"2 colours", NoisePicture(2, 33, 17, 3)});
  cases.push_back({"16 colours, smooth", Bands(16, 90, 70)});
  {
    Picture p = NoisePicture(16, 45, 37, 4);
    p.interlaced = true;
    p.left = 3;
    p.top = 5;
    cases.push_back({"interlaced, odd height", p});
  }
  {
    Picture p = Bands(64, 120, 50);
    p.left = 100;
    p.top = 20;
    cases.push_back({"left 100", p});
  }
  cases.push_back({"wider than 320", NoisePicture(8, 400, 12, 5)});
  {
    Picture p = Bands(8, 100, 12);
    p.left = 250;
    p.top = 188;
    cases.push_back({"cut at the right and at the bottom-most row", p});
  }
  cases.push_back({"taller than 200", NoisePicture(8, 30, 260, 6)});
  {
    Picture p = NoisePicture(8, 30, 80, 7);
    p.top = 150;
    cases.push_back({"from row 150 down past the bottom", p});
  }
  // giflib's encoder starts afresh with a clear code whenever its table fills.
  cases.push_back({"full-screen noise, clear codes in the middle", NoisePicture(256, 320, 200, 8)});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = EncodeWithGiflib(c.picture);
    ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 6), c.picture.gif89 ? "GIF89a" : "GIF87a");
    ExpectSameAsGiflib(bytes);
  }
}

TEST(GifAgainstGiflib, InterlacedPassesOfEveryShortHeight) {
  // Heights where one or more passes have no row at all and must be skipped.
  for (const int height : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 17}) {
    SCOPED_TRACE("height " + std::to_string(height));
    Picture p = NoisePicture(16, 11, height, static_cast<unsigned>(height));
    p.interlaced = true;
    p.left = 7;
    p.top = 9;
    ExpectSameAsGiflib(EncodeWithGiflib(p));
  }
}

TEST(GifAgainstGiflib, StreamsOfOurOwnEncoder) {
  struct Case {
    const char* name;
    int colours;
    int minCodeSize;
    int width;
    int height;
    int clearAfter;
    int subBlockSize;
    bool tableFills;
  };
  const Case cases[] = {
      {"clear code after every 50 codes", 16, 4, 64, 64, 50, 255, false},
      {"clear code after every code", 4, 2, 20, 10, 1, 255, false},
      {"table left full, 12-bit codes to the end", 256, 8, 320, 200, 0, 255, true},
      {"table left full, 2-bit pixels", 4, 2, 320, 200, 0, 255, true},
      {"one-byte sub-blocks", 16, 4, 40, 40, 0, 1, false},
      {"sub-blocks of 7", 256, 8, 100, 30, 0, 7, false},
      {"code size 8 for 3 colours", 3, 8, 60, 20, 0, 255, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawGif gif;
    gif.paletteEntries = 256;
    gif.width = c.width;
    gif.height = c.height;
    gif.minCodeSize = c.minCodeSize;
    gif.subBlockSize = c.subBlockSize;
    const auto pixels = NoisePixels(c.width * c.height, c.colours, 99);
    LzwStats stats;
    gif.data = PackCodes(EncodeLzw(pixels, c.minCodeSize, c.clearAfter, &stats));
    if (c.tableFills) {
      EXPECT_EQ(stats.clears, 1);
      EXPECT_GT(stats.codesWhileTableFull, 1000);
    } else {
      EXPECT_EQ(stats.codesWhileTableFull, 0);
      if (c.clearAfter > 0) {
        EXPECT_GT(stats.clears, 2);
      }
    }
    const Bytes bytes = BuildGif(gif);
    ExpectSameAsGiflib(bytes);
    // And the pixels we began with, so that the encoder is not the thing agreeing.
    const Decoded ours = Decode(bytes, 0xFF);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        ASSERT_EQ(ours.frame[static_cast<std::size_t>(y * 320 + x)], pixels[static_cast<std::size_t>(y * c.width + x)])
            << "x " << x << ", y " << y;
  }
}

}  // namespace
}  // namespace kv::test
