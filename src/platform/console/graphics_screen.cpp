#include "platform/console/graphics_screen.h"

#include <algorithm>
#include <cstring>

namespace kv {

namespace {

constexpr int kDacReadIndex = 0x3C7;
constexpr int kDacWriteIndex = 0x3C8;
constexpr int kDacData = 0x3C9;
constexpr int kPaletteBytes = 256 * 3;

// The colours a VGA loads on a mode set: the 16 text colours, 16 greys, then nine
// rings of 24 hues (three intensities, each at three saturations), then black.
void DefaultPalette(std::array<std::uint8_t, kPaletteBytes>& palette) {
  static constexpr std::uint8_t kText[16][3] = {
      {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
      {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  static constexpr std::uint8_t kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  // Per ring the five levels a colour component steps through, low to high.
  static constexpr std::uint8_t kRings[9][5] = {
      {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  palette.fill(0);
  int entry = 0;
  auto put = [&](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    palette[entry * 3] = r;
    palette[entry * 3 + 1] = g;
    palette[entry * 3 + 2] = b;
    ++entry;
  };
  for (const auto& c : kText) put(c[0], c[1], c[2]);
  for (std::uint8_t grey : kGreys) put(grey, grey, grey);
  for (const auto& a : kRings) {
    // Blue to magenta to red to yellow to green to cyan and back towards blue.
    for (int i = 0; i < 4; ++i) put(a[i], a[0], a[4]);
    for (int i = 4; i > 0; --i) put(a[4], a[0], a[i]);
    for (int i = 0; i < 4; ++i) put(a[4], a[i], a[0]);
    for (int i = 4; i > 0; --i) put(a[i], a[4], a[0]);
    for (int i = 0; i < 4; ++i) put(a[0], a[4], a[i]);
    for (int i = 4; i > 0; --i) put(a[0], a[i], a[4]);
  }
}

}  // namespace

void GraphicsScreen::Enter() {
  active_ = true;
  frame_.fill(0);
  LoadDefaultPalette();
  writeIndex_ = 0;
  readIndex_ = 0;
  textRow_ = 1;
  textCol_ = 1;
  textColor_ = 15;
  ++revision_;
}

void GraphicsScreen::Leave() {
  active_ = false;
  ++revision_;
}

void GraphicsScreen::LoadDefaultPalette() { DefaultPalette(palette_); }

void GraphicsScreen::Out(int port, std::uint8_t value) {
  switch (port) {
    case kDacWriteIndex:
      writeIndex_ = value * 3;
      break;
    case kDacReadIndex:
      readIndex_ = value * 3;
      break;
    case kDacData:
      palette_[writeIndex_] = value & 0x3F;
      writeIndex_ = (writeIndex_ + 1) % kPaletteBytes;
      ++revision_;
      break;
    default:
      break;
  }
}

std::uint8_t GraphicsScreen::In(int port) {
  switch (port) {
    case kDacData: {
      const std::uint8_t value = palette_[readIndex_];
      readIndex_ = (readIndex_ + 1) % kPaletteBytes;
      return value;
    }
    case kDacWriteIndex:
      return static_cast<std::uint8_t>(writeIndex_ / 3);
    default:
      return 0xFF;
  }
}

void GraphicsScreen::SetPixel(int x, int y, std::uint8_t index) {
  if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
  frame_[y * kWidth + x] = index;
  ++revision_;
}

std::array<std::uint8_t, 3> GraphicsScreen::PaletteEntry(int index) const {
  if (index < 0 || index > 255) return {0, 0, 0};
  return {palette_[index * 3], palette_[index * 3 + 1], palette_[index * 3 + 2]};
}

void GraphicsScreen::Locate(int row, int col) {
  textRow_ = std::clamp(row, 1, kTextRows);
  textCol_ = std::clamp(col, 1, kTextCols);
}

void GraphicsScreen::Print(std::string_view cp437) {
  for (char c : cp437) {
    // As in text mode, a full line moves on only when another character follows, so
    // 40 characters fill the bottom row without scrolling the picture.
    if (textCol_ > kTextCols) {
      textCol_ = 1;
      if (textRow_ == kTextRows) {
        std::memmove(frame_.data(), frame_.data() + kWidth * 8, kWidth * (kHeight - 8));
        std::fill(frame_.end() - kWidth * 8, frame_.end(), std::uint8_t{0});
      } else {
        ++textRow_;
      }
    }
    DrawChar(textRow_ - 1, textCol_ - 1, static_cast<std::uint8_t>(c));
    ++textCol_;
  }
  ++revision_;
}

void GraphicsScreen::DrawChar(int row, int col, std::uint8_t ch) {
  const auto& glyph = FontGlyph8x8(ch);
  for (int y = 0; y < 8; ++y) {
    std::uint8_t* line = frame_.data() + (row * 8 + y) * kWidth + col * 8;
    for (int x = 0; x < 8; ++x) line[x] = (glyph[y] & (0x80 >> x)) ? textColor_ : 0;
  }
}

}  // namespace kv
