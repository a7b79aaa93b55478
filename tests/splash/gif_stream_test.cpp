// Code streams made code by code, for the rules where our decoder and giflib part
// ways (giflib rejects such a stream or reads it otherwise), image data that ends
// early, and hostile bytes that must never make the decoder reach out of bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "decode_support.h"
#include "gif_builder.h"
#include "giflib_oracle.h"

namespace kv::test {
namespace {

constexpr std::uint8_t kFill = 0xEE;

// The frame that holds `pixels` in image order from 0,0 in rows of `width`.
test::Frame Drawn(const std::vector<int>& pixels, int width) {
  test::Frame frame;
  frame.fill(kFill);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    frame[i / static_cast<std::size_t>(width) * 320 + i % static_cast<std::size_t>(width)] =
        static_cast<std::uint8_t>(pixels[i]);
  return frame;
}

// Minimum code size 2: clear code 4, end code 5, first free code 6, codes 3 bits wide
// until the table reaches 8.
TEST(GifCodeStream, RulesOfTheCodes) {
  struct Case {
    const char* name;
    std::vector<LzwCode> codes;
    std::vector<int> pixels;
    GifDecodeStop stop;
  };
  const Case cases[] = {
      {"a code above the next one stops; what was drawn stays",
       {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {15, 4}, {0, 4}, {5, 4}},
       {1, 2, 3},
       GifDecodeStop::kCodeAboveNext},
      {"one above the next code is already too far",
       {{4, 3}, {1, 3}, {7, 3}, {1, 3}, {5, 3}},
       {1},
       GifDecodeStop::kCodeAboveNext},
      {"a code equal to the next one: previous string and its first pixel",
       {{4, 3}, {1, 3}, {6, 3}, {7, 3}, {5, 4}},
       {1, 1, 1, 1, 1, 1},
       GifDecodeStop::kEndCode},
      {"an end code right after a clear stops",
       {{4, 3}, {1, 3}, {2, 3}, {4, 3}, {5, 3}, {1, 3}, {1, 3}},
       {1, 2},
       GifDecodeStop::kEndCode},
      {"a clear in the middle goes back to 3-bit codes and an empty table",
       {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {6, 4}, {4, 4}, {0, 3}, {6, 3}, {1, 3}, {5, 4}},
       {1, 2, 3, 1, 2, 0, 0, 0, 1},
       GifDecodeStop::kEndCode},
      {"after a clear any code is drawn as one pixel",
       {{4, 3}, {7, 3}, {1, 3}, {5, 3}},
       {7, 1},
       GifDecodeStop::kEndCode},
      {"prefixes that loop stop the decoding instead of overrunning the stack",
       // 7 after a clear; 6 and 7 then link to each other through stale entries.
       {{4, 3}, {7, 3}, {6, 3}, {7, 3}, {6, 4}, {0, 4}, {5, 4}},
       {7, 0, 0, 7, 0, 0, 0, 0},
       GifDecodeStop::kStringLoop},
      {"a string added onto an old entry after a clear is drawn through that entry",
       // 7 is (2, 1) from before the clear; 6 becomes 7 then 3, drawn 2, 1, 3.
       {{4, 3}, {1, 3}, {2, 3}, {6, 3}, {7, 4}, {4, 4}, {7, 3}, {3, 3}, {6, 3}, {5, 4}},
       {1, 2, 1, 2, 2, 1, 7, 3, 2, 1, 3},
       GifDecodeStop::kEndCode},
      {"without a leading clear the first code already adds a string",
       // Previous code and first pixel start as 0: code 6 is 0, 1 and the second
       // string makes the codes 4 bits wide one code early.
       {{1, 3}, {2, 3}, {6, 4}, {5, 4}},
       {1, 2, 0, 1},
       GifDecodeStop::kEndCode},
      {"data that ends before the end code",
       {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {1, 4}},  // 16 bits: no padding to read as a code
       {1, 2, 3, 1},
       GifDecodeStop::kDataEnded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawGif gif;
    gif.width = 16;
    gif.height = 1;
    gif.data = PackCodes(c.codes);
    const Bytes bytes = BuildGif(gif);
    const Decoded d = Decode(bytes, kFill);
    EXPECT_EQ(d.stop, c.stop);
    EXPECT_EQ(FrameDiff(d.frame, Drawn(c.pixels, 16)), "");
  }
}

TEST(GifCodeStream, InterlacedImageEndsWithTheFirstPassThatLeavesTheScreen) {
  // The first pass goes down every 8th row; the row after 192 is 200, past the
  // screen, and that ends the decoding: the later passes, giflib fills in, never come.
  struct Case {
    const char* name;
    int top;
    int height;
  };
  const Case cases[] = {{"220 rows from the top", 0, 220}, {"20 rows from row 190", 190, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picture p;
    p.colours = 16;
    p.width = 24;
    p.height = c.height;
    p.top = c.top;
    p.interlaced = true;
    p.pixels = NoisePixels(p.width * p.height, 16, 5);
    const Bytes bytes = EncodeWithGiflib(p);
    const auto oracle = DecodeWithGiflib(bytes);
    ASSERT_TRUE(oracle);
    const Decoded d = Decode(bytes, kFill);
    EXPECT_EQ(d.stop, GifDecodeStop::kPastBottom);
    EXPECT_EQ(FrameDiff(d.frame, PlaceOnScreen(*oracle, kFill, [](int row) { return row % 8 == 0; })), "");
  }
}

// Fills a frame one call a pixel and counts the calls, as the logo reaches the screen.
class FramePlotter final : public PixelPlotter {
 public:
  FramePlotter() { frame.fill(kFill); }
  void Plot(int x, int y, std::uint8_t index) override {
    ++calls;
    if (x < 0 || x >= 320 || y < 0 || y >= 200) {
      ++offScreen;
      return;
    }
    frame[static_cast<std::size_t>(y * 320 + x)] = index;
  }
  test::Frame frame;
  int calls = 0;
  int offScreen = 0;
};

// Strings drawn whole into their row must land where pixel after pixel would put
// them: up to the row's end, across it, up to the screen's right edge and across it,
// on the rows of an interlaced image. Minimum code size 2.
TEST(GifCodeStream, StringsMeetingTheRowEndsAndTheScreenEdge) {
  // Ten 1s as strings of 1, 2, 3 and 4 pixels (each code the one being defined):
  // strings end after pixels 1, 3, 6 and 10.
  const std::vector<LzwCode> growingRun = {{4, 3}, {1, 3}, {6, 3}, {7, 3}, {8, 4}, {5, 4}};
  // Strings 1 | 2 | 1 2 | 2 1 | 1 2 2, the last one an entry already in the table.
  const std::vector<LzwCode> twoColours = {{4, 3}, {1, 3}, {2, 3}, {6, 3}, {7, 4}, {8, 4}, {5, 4}};
  const std::vector<int> twoColourPixels = {1, 2, 1, 2, 2, 1, 1, 2, 2};
  struct Case {
    const char* name;
    int left;
    int width;
    int height;
    bool interlaced;
    std::vector<LzwCode> codes;
    std::vector<int> pixels;
    std::vector<int> rows;  // the screen row of each image row, in decoding order
  };
  const std::vector<int> tenOnes(10, 1);
  const Case cases[] = {
      {"a string that ends at the row's end", 0, 6, 2, false, growingRun, tenOnes, {0, 1}},
      {"a string that crosses the row's end", 0, 5, 2, false, growingRun, tenOnes, {0, 1}},
      {"strings that end at the row's end, one pixel wide", 0, 1, 10, false, growingRun, tenOnes,
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"a string that ends at the screen's right edge", 314, 8, 2, false, growingRun, tenOnes, {0, 1}},
      {"a string cut off at the screen's right edge", 316, 8, 2, false, growingRun, tenOnes, {0, 1}},
      {"strings that start past the screen's right edge", 318, 12, 1, false, growingRun, tenOnes, {0}},
      {"two colours, strings at the row ends", 0, 3, 3, false, twoColours, twoColourPixels, {0, 1, 2}},
      {"interlaced: strings that fill a row and one that crosses into the next pass", 0, 2, 5, true, twoColours,
       twoColourPixels, {0, 4, 2, 1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawGif gif;
    gif.left = c.left;
    gif.width = c.width;
    gif.height = c.height;
    gif.imageFlags = c.interlaced ? 0x40 : 0x00;
    gif.data = PackCodes(c.codes);
    const Bytes bytes = BuildGif(gif);

    test::Frame expected;
    expected.fill(kFill);
    for (std::size_t i = 0; i < c.pixels.size(); ++i) {
      const int x = c.left + static_cast<int>(i) % c.width;
      const int y = c.rows[i / static_cast<std::size_t>(c.width)];
      if (x < 320) expected[static_cast<std::size_t>(y * 320 + x)] = static_cast<std::uint8_t>(c.pixels[i]);
    }
    int onScreen = 0;
    for (const std::uint8_t pixel : expected) onScreen += pixel != kFill;

    const Decoded d = Decode(bytes, kFill);
    EXPECT_EQ(d.stop, GifDecodeStop::kEndCode);
    EXPECT_EQ(FrameDiff(d.frame, expected), "");
    FramePlotter plotter;
    EXPECT_EQ(DecodeGifImage(bytes, d.layout, plotter), GifDecodeStop::kEndCode);
    EXPECT_EQ(FrameDiff(plotter.frame, expected), "");
    EXPECT_EQ(plotter.offScreen, 0);
    EXPECT_EQ(plotter.calls, onScreen);
  }
}

// The number of pixels drawn in image order from 0,0, or -1 when the drawn pixels
// are not such a prefix of `full`.
int DrawnPrefix(const test::Frame& frame, const test::Frame& full, int width, int height) {
  int count = 0;
  bool ended = false;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t at = static_cast<std::size_t>(y * 320 + x);
      if (frame[at] == kFill) {
        ended = true;
      } else {
        if (ended || frame[at] != full[at]) return -1;
        ++count;
      }
    }
  }
  return count;
}

class TruncatedImageData : public ::testing::Test {
 protected:
  static constexpr int kWidth = 100;
  static constexpr int kHeight = 60;

  TruncatedImageData() {
    gif_.paletteEntries = 128;
    gif_.width = kWidth;
    gif_.height = kHeight;
    gif_.minCodeSize = 7;
    gif_.subBlockSize = 50;
    gif_.data = PackCodes(EncodeLzw(NoisePixels(kWidth * kHeight, 128, 21), 7));
    whole_ = BuildGif(gif_);
    const Decoded full = Decode(whole_, kFill);
    EXPECT_EQ(full.stop, GifDecodeStop::kEndCode);
    full_ = full.frame;
  }

  RawGif gif_;
  Bytes whole_;
  test::Frame full_;
};

TEST_F(TruncatedImageData, EndOfTheBytesDrawsWhatCameBefore) {
  const std::size_t dataOffset = ReadGifLayout(whole_).imageDataOffset;
  int previous = 0;
  // Cuts at a length byte, inside a sub-block, and at every byte of the last ones.
  for (std::size_t length = dataOffset; length <= whole_.size() - 3; length += (length + 40 < whole_.size() ? 13 : 1)) {
    SCOPED_TRACE("cut at " + std::to_string(length) + " of " + std::to_string(whole_.size()));
    const Bytes cut(whole_.begin(), whole_.begin() + static_cast<std::ptrdiff_t>(length));
    const Decoded d = Decode(cut, kFill);
    EXPECT_EQ(d.stop, GifDecodeStop::kDataEnded);
    const int drawn = DrawnPrefix(d.frame, full_, kWidth, kHeight);
    ASSERT_GE(drawn, previous);
    previous = drawn;
  }
  EXPECT_GT(previous, kWidth * kHeight - 8);
}

TEST_F(TruncatedImageData, ZeroLengthSubBlockEndsTheDataThere) {
  const std::size_t dataOffset = ReadGifLayout(whole_).imageDataOffset;
  for (const int block : {0, 1, 7}) {
    SCOPED_TRACE("sub-block " + std::to_string(block));
    const std::size_t lengthByte = dataOffset + static_cast<std::size_t>(block) * 51;
    ASSERT_EQ(whole_[lengthByte], 50);
    Bytes zeroed = whole_;
    zeroed[lengthByte] = 0;
    const Bytes cut(whole_.begin(), whole_.begin() + static_cast<std::ptrdiff_t>(lengthByte));
    const Decoded fromZero = Decode(zeroed, kFill);
    const Decoded fromCut = Decode(cut, kFill);
    EXPECT_EQ(fromZero.stop, GifDecodeStop::kDataEnded);
    EXPECT_EQ(FrameDiff(fromZero.frame, fromCut.frame), "");
    EXPECT_EQ(DrawnPrefix(fromZero.frame, full_, kWidth, kHeight) > 0, block > 0);
  }
}

// Damaged data and random bytes as image data: whatever they hold, the decoder
// writes only in the image's own columns from its top row down, and (under the
// sanitizers) reads and writes nothing outside its tables and the bytes.
TEST(GifHostileData, DrawsOnlyInsideTheImageColumns) {
  constexpr int kLeft = 50;
  constexpr int kTop = 150;
  constexpr int kWidth = 40;
  std::mt19937 random(1234);
  // Sound streams of 20 rows, which end at their end code, and of 60, which run
  // past the bottom of the screen.
  const Bytes sound[] = {PackCodes(EncodeLzw(NoisePixels(kWidth * 20, 16, 3), 4)),
                         PackCodes(EncodeLzw(NoisePixels(kWidth * 60, 16, 4), 4))};
  int stops[7] = {};
  for (int round = 0; round < 600; ++round) {
    RawGif gif;
    gif.paletteEntries = 16;
    gif.left = kLeft;
    gif.top = kTop;
    gif.width = kWidth;
    gif.height = round % 4 < 2 ? 20 : 60;
    gif.imageFlags = round % 3 == 0 ? 0x40 : 0x00;
    gif.subBlockSize = 1 + static_cast<int>(random() % 255);
    if (round % 2 == 0) {
      gif.minCodeSize = 4;
      gif.data = sound[round % 4 / 2];
      for (int flips = static_cast<int>(random() % 4); flips > 0; --flips)
        gif.data[random() % gif.data.size()] ^= static_cast<std::uint8_t>(1 + random() % 255);
    } else {
      gif.minCodeSize = 2 + static_cast<int>(random() % 7);
      gif.data.resize(1 + random() % 3000);
      for (auto& b : gif.data) b = static_cast<std::uint8_t>(random());
    }
    Bytes bytes = BuildGif(gif);
    if (round % 5 == 0) bytes.resize(bytes.size() - random() % (gif.data.size() / 2 + 1));
    const Decoded d = Decode(bytes, kFill);
    ASSERT_EQ(d.layout.error, GifLayoutError::kNone);
    ASSERT_NE(d.stop, GifDecodeStop::kNoImage);
    ASSERT_NE(d.stop, GifDecodeStop::kCodeSizeUnusable);
    ++stops[static_cast<int>(d.stop)];
    for (std::size_t at = 0; at < d.frame.size(); ++at) {
      const int x = static_cast<int>(at % 320);
      const int y = static_cast<int>(at / 320);
      if (x < kLeft || x >= kLeft + kWidth || y < kTop) {
        ASSERT_EQ(d.frame[at], kFill) << "round " << round << ", x " << x << ", y " << y;
      }
    }
  }
  // The damage reaches every way a decoding of such data can end.
  for (const GifDecodeStop stop : {GifDecodeStop::kEndCode, GifDecodeStop::kPastBottom,
                                   GifDecodeStop::kCodeAboveNext, GifDecodeStop::kDataEnded})
    EXPECT_GT(stops[static_cast<int>(stop)], 0) << StopName(stop);
}

}  // namespace
}  // namespace kv::test
