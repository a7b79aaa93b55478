#pragma once
// The VGA 320 x 200 256-colour mode (mode 13h): a 64,000-byte frame buffer, row-major
// with 320 bytes a row, a colour table of 256 entries of 6-bit red, green and blue
// loaded through the DAC ports, and BIOS text on a 40 x 25 grid of 8 x 8 cells.
#include <array>
#include <cstdint>
#include <string_view>

namespace kv {

class GraphicsScreen {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 200;
  static constexpr int kTextRows = 25;
  static constexpr int kTextCols = 40;

  // Mode 13h: frame buffer cleared to 0, the default VGA colour table, text cursor
  // at 1,1, text colour 15.
  void Enter();
  // Back to text mode; the frame buffer is kept for a last look.
  void Leave();
  bool Active() const { return active_; }

  // Port I/O of the DAC: writing an index to 0x3C8 (write index) or 0x3C7 (read
  // index), then values to 0x3C9, three per entry (red, green, blue; 6 bits each),
  // the index moving on after each third value. Other ports are ignored.
  void Out(int port, std::uint8_t value);
  std::uint8_t In(int port);

  std::uint8_t* Frame() { return frame_.data(); }
  const std::uint8_t* Frame() const { return frame_.data(); }
  void SetPixel(int x, int y, std::uint8_t index);
  // Entry `index`: red, green, blue, each 0..63.
  std::array<std::uint8_t, 3> PaletteEntry(int index) const;

  // Text: 1-based row 1..25 and column 1..40; the colour is a palette index; the
  // cell background is index 0. Text past column 40 continues on the next row.
  void Locate(int row, int col);
  void SetTextColor(std::uint8_t index) { textColor_ = index; }
  void Print(std::string_view cp437);

  std::uint64_t Revision() const { return revision_; }

 private:
  void LoadDefaultPalette();
  void DrawChar(int row, int col, std::uint8_t ch);

  std::array<std::uint8_t, kWidth * kHeight> frame_{};
  std::array<std::uint8_t, 256 * 3> palette_{};
  bool active_ = false;
  int writeIndex_ = 0;  // entry * 3 + component
  int readIndex_ = 0;
  int textRow_ = 1;
  int textCol_ = 1;
  std::uint8_t textColor_ = 15;
  std::uint64_t revision_ = 0;
};

// The 8 x 8 font of the BIOS graphics text: 8 bytes a character, top row first,
// bit 7 the leftmost pixel.
const std::array<std::uint8_t, 8>& FontGlyph8x8(std::uint8_t ch);

}  // namespace kv
