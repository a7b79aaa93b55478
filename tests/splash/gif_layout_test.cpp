// The picture's layout up to its image data: the start-up error codes, what is
// skipped, a file that ends early, and the code sizes the decoder refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "decode_support.h"
#include "gif_builder.h"

namespace kv::test {
namespace {

// A small sound picture: 2 x 2 pixels 1, 2, 3, 1 of a four-entry palette.
RawGif SmallPicture() {
  RawGif gif;
  gif.width = 2;
  gif.height = 2;
  gif.left = 5;
  gif.top = 6;
  // Six codes come out: clear, 1, 2, 3, 1 and end. The first four are 3 bits wide and the last two
  // 4 bits, 20 bits in all, so the data is 3 bytes long.
  gif.data = PackCodes(EncodeLzw({1, 2, 3, 1}, 2));
  return gif;
}

// Compares the whole frame, so a pixel drawn outside the 2 x 2 square fails as surely as a wrong
// one inside it. The fill 0xEE is no pixel value of the picture. The stop must be the end code,
// which shows that the data was read from the right offset to its end.
bool DrawsSmallPicture(const Bytes& bytes) {
  const Decoded d = Decode(bytes, 0xEE);
  test::Frame expected;
  expected.fill(0xEE);
  expected[6 * 320 + 5] = 1;
  expected[6 * 320 + 6] = 2;
  expected[7 * 320 + 5] = 3;
  expected[7 * 320 + 6] = 1;
  return d.stop == GifDecodeStop::kEndCode && d.frame == expected;
}

TEST(GifLayout, FieldsOfTheDescriptors) {
  RawGif gif = SmallPicture();
  gif.paletteEntries = 16;
  // The two bytes of each of these words differ, so a reader that swaps them fails. The width
  // 0xFEDC is above 32767 and would turn negative in a signed 16-bit field.
  gif.left = 0x1234;
  gif.top = 0x0201;
  gif.width = 0xFEDC;
  gif.height = 3;
  gif.imageFlags = 0x40 | 0x3F;  // interlaced; the other low bits mean nothing here
  // The data is still encoded for code size 2, which does no harm because this test reads the
  // layout and never decodes.
  gif.minCodeSize = 4;
  const Bytes bytes = BuildGif(gif);
  const GifLayout layout = ReadGifLayout(bytes);
  ASSERT_EQ(layout.error, GifLayoutError::kNone);
  EXPECT_EQ(layout.paletteEntries, 16);
  for (int i = 0; i < 48; ++i) ASSERT_EQ(layout.palette[static_cast<std::size_t>(i)], RawPaletteByte(i)) << i;
  EXPECT_EQ(layout.left, 0x1234);
  EXPECT_EQ(layout.top, 0x0201);
  EXPECT_EQ(layout.width, 0xFEDC);
  EXPECT_EQ(layout.height, 3);
  EXPECT_TRUE(layout.interlaced);
  EXPECT_EQ(layout.minCodeSize, 4);
  // Header and screen descriptor take 13 bytes, 16 palette entries 48, the image separator and
  // descriptor 10, and the code size 1, so the data starts at offset 72.
  EXPECT_EQ(layout.imageDataOffset, 13u + 48u + 10u + 1u);
}

// Each case changes one thing in the small picture and must still draw it. Drawing proves more
// than the layout fields do: an extension skipped by a byte too few or too many would make the
// image data start in the wrong place.
TEST(GifLayout, WhatIsReadAndSkippedOnTheWayToTheImage) {
  struct Case {
    const char* name;
    RawGif gif;
  };
  std::vector<Case> cases;
  {
    RawGif g = SmallPicture();
    g.signature = "GIF87a";
    cases.push_back({"GIF87a", g});
  }
  {
    RawGif g = SmallPicture();
    g.signature = "NOTGIF";
    cases.push_back({"any six signature bytes", g});
  }
  {
    RawGif g = SmallPicture();
    g.paletteEntries = 0;
    cases.push_back({"no global palette", g});
  }
  {
    RawGif g = SmallPicture();
    g.extensions = {Extension(0xFE, "")};
    cases.push_back({"an extension without sub-blocks", g});
  }
  {
    RawGif g = SmallPicture();
    // Sub-blocks that hold 0x2C and 0x3B bytes, and every kind of label.
    g.extensions = {Extension(0x01, std::string(300, '\x2C')), Extension(0xF9, "\x3B\x3B\x3B\x3B"),
                    Extension(0xFE, "comment", 3), Extension(0xFF, std::string(255, '\x21')),
                    Extension(0x00, "label 0")};
    cases.push_back({"several extensions of every kind", g});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = BuildGif(c.gif);
    const GifLayout layout = ReadGifLayout(bytes);
    ASSERT_EQ(layout.error, GifLayoutError::kNone);
    EXPECT_EQ(layout.paletteEntries, c.gif.paletteEntries);
    EXPECT_EQ(layout.left, 5);
    EXPECT_TRUE(DrawsSmallPicture(bytes));
  }
}

TEST(GifLayout, StartupErrorCodes) {
  struct Case {
    const char* name;
    Bytes bytes;
    GifLayoutError error;
  };
  std::vector<Case> cases;
  {
    RawGif g = SmallPicture();
    g.aspect = 49;
    cases.push_back({"aspect ratio byte not 0", BuildGif(g), GifLayoutError::kAspectRatio});
    // This picture has a local palette flag as well, so the expected code also fixes the order of
    // the two checks.
    g.paletteEntries = 0;
    g.imageFlags = 0x80;
    cases.push_back({"aspect ratio checked first", BuildGif(g), GifLayoutError::kAspectRatio});
  }
  {
    Bytes header = BuildGif(SmallPicture());
    header.resize(13 + 12);  // screen descriptor and palette
    Bytes trailer = header;
    trailer.push_back(0x3B);
    cases.push_back({"header then trailer", trailer, GifLayoutError::kNoImage});
    Bytes afterExtension = header;
    const Bytes comment = Extension(0xFE, "x");
    afterExtension.insert(afterExtension.end(), comment.begin(), comment.end());
    // 0x2B is neither an extension (0x21), an image (0x2C) nor the trailer (0x3B).
    afterExtension.push_back(0x2B);
    cases.push_back({"unknown block after an extension", afterExtension, GifLayoutError::kNoImage});
  }
  {
    RawGif g = SmallPicture();
    // No local palette bytes follow the descriptor: the flag 0x80 alone must bring the error,
    // whatever the size bits or the interlace bit say.
    g.imageFlags = 0x81;
    cases.push_back({"local palette", BuildGif(g), GifLayoutError::kLocalPalette});
    g.imageFlags = 0xC0;
    cases.push_back({"local palette, interlaced", BuildGif(g), GifLayoutError::kLocalPalette});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GifLayout layout = ReadGifLayout(c.bytes);
    EXPECT_EQ(layout.error, c.error);
    FrameSink sink(0xEE);
    EXPECT_EQ(DecodeGifImage(c.bytes, layout, sink), GifDecodeStop::kNoImage);
    // 64000 is the whole 320 x 200 frame: a layout with an error must leave every pixel at its
    // fill.
    EXPECT_EQ(std::count(sink.frame.begin(), sink.frame.end(), 0xEE), 64000);
  }
}

// Every cut before the image data leaves no image to unpack; once the code size is
// there, the data that is missing just ends the decoding.
TEST(GifLayout, FileThatEndsBeforeItsImageData) {
  RawGif g = SmallPicture();
  g.extensions = {Extension(0xFE, "a comment of two sub-blocks", 10)};
  const Bytes whole = BuildGif(g);
  const std::size_t dataOffset = ReadGifLayout(whole).imageDataOffset;
  // Screen descriptor, palette, the comment (label, 10 + 10 + 7 bytes, terminator),
  // image separator and descriptor, code size.
  ASSERT_EQ(dataOffset, 13u + 12u + (2u + 11u + 11u + 8u + 1u) + 10u + 1u);
  // Lengths 0 to 68 are tried. The longest has the complete image descriptor and lacks only the
  // code size byte, which still counts as no image.
  for (std::size_t length = 0; length < dataOffset; ++length) {
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    ASSERT_EQ(ReadGifLayout(cut).error, GifLayoutError::kNoImage) << "cut at " << length;
  }
  // These 69 bytes end with the code size, before the length of the first sub-block. The layout is
  // therefore sound, and it is the decoder that finds nothing to read.
  const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(dataOffset));
  const Decoded d = Decode(cut, 0xEE);
  EXPECT_EQ(d.layout.error, GifLayoutError::kNone);
  EXPECT_EQ(d.stop, GifDecodeStop::kDataEnded);
  EXPECT_EQ(std::count(d.frame.begin(), d.frame.end(), 0xEE), 64000);
}

// The layout reader passes the size on unjudged and the decoder refuses it, so the error stays
// kNone while the stop names the reason. 1 and 9 are the nearest values outside the accepted
// range.
TEST(GifLayout, CodeSizesOutsideTwoToEightDrawNothing) {
  for (const int size : {0, 1, 9, 12, 255}) {
    SCOPED_TRACE("minimum code size " + std::to_string(size));
    RawGif g = SmallPicture();
    g.minCodeSize = size;
    const Decoded d = Decode(BuildGif(g), 0xEE);
    ASSERT_EQ(d.layout.error, GifLayoutError::kNone);
    EXPECT_EQ(d.layout.minCodeSize, size);
    EXPECT_EQ(d.stop, GifDecodeStop::kCodeSizeUnusable);
    EXPECT_EQ(std::count(d.frame.begin(), d.frame.end(), 0xEE), 64000);
  }
}

TEST(GifPalette, LoadedEntriesQuarteredTheRestKeptEntryZeroBlack) {
  for (const int entries : {0, 2, 4, 16, 128, 256}) {
    SCOPED_TRACE(std::to_string(entries) + " entries");
    RawGif g = SmallPicture();
    g.paletteEntries = entries;
    const GifLayout layout = ReadGifLayout(BuildGif(g));
    ASSERT_EQ(layout.error, GifLayoutError::kNone);
    std::array<std::uint8_t, kGifColourTableBytes> table;
    // The defaults run from 63 down to 4 and are never 0, so the black of entry zero shows up even
    // when no palette is loaded.
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(63 - i % 60);
    const auto defaults = table;
    ApplyGifPalette(layout, table);
    for (int i = 0; i < 768; ++i) {
      const std::size_t at = static_cast<std::size_t>(i);
      // With 2 entries, value 3 is loaded as 122 / 4 = 30, while value 6 lies past the palette and
      // keeps its default of 57. Values 0 to 2 are black in every case, over a loaded entry as
      // well as over a default.
      const int expected = i < 3 ? 0 : i < entries * 3 ? RawPaletteByte(i) / 4 : defaults[at];
      ASSERT_EQ(table[at], expected) << "value " << i;
    }
  }
}

}  // namespace
}  // namespace kv::test
