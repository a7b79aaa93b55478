#pragma once
// The 80 x 25 colour text screen as a DOS console keeps it: cells of a CP437
// character and an attribute (background * 16 + foreground), a cursor and the
// current colours. Consoles present it; tests read its cells.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

class TextScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  // Mode 3, 80 x 25 colour: blank cells in light grey on black, cursor at 1,1.
  void SetMode();
  // True once SetMode has run; before that, console output is plain lines.
  bool ModeSet() const { return modeSet_; }
  // Colours 0 to 15; a negative value keeps that colour.
  void SetColor(int foreground, int background);
  int Foreground() const { return foreground_; }
  int Background() const { return background_; }
  // Fills the screen with blanks in the current colours; cursor to 1,1.
  void Clear();
  // 1-based row 1..25 and column 1..80, as DOS LOCATE counts them.
  void Locate(int row, int col);
  int CursorRow() const { return cursorRow_; }
  int CursorCol() const { return cursorCol_; }
  void SetCursorVisible(bool visible);
  bool CursorVisible() const { return cursorVisible_; }
  // The cursor's shape: the underline of typing in insert mode, or the block that
  // shows overwrite mode (a terminal that can shape its cursor shows it).
  enum class CursorShape { kUnderline, kBlock };
  void SetCursorShape(CursorShape shape);
  CursorShape Shape() const { return cursorShape_; }
  // Writes CP437 text at the cursor in the current colours, as a DOS console does:
  // the cursor advances, a line that runs past column 80 continues on the next row,
  // and a line that ends (or wraps) on row 25 scrolls the screen up one row. Filling
  // column 80 leaves the wrap pending until another character or a line end comes,
  // so 80 blanks printed on row 25 without a line end do not scroll.
  // Control characters are shown as their glyphs, except that `endLine` ends the line.
  void Print(std::string_view cp437, bool endLine);

  // Direct cell access, 0-based, for the forms layer and tests. Out of range: ignored
  // on write, a blank cell on read.
  Cell At(int row, int col) const;
  void Put(int row, int col, Cell cell);
  // Row `row` (0-based) as UTF-8, exactly 80 characters.
  std::string RowText(int row) const;

  // Grows on every change, so that a console redraws only what changed.
  std::uint64_t Revision() const { return revision_; }

 private:
  void Scroll();
  void Touch() { ++revision_; }

  std::array<std::array<Cell, kCols>, kRows> cells_{};
  bool modeSet_ = false;
  int foreground_ = 7;
  int background_ = 0;
  int cursorRow_ = 1;
  int cursorCol_ = 1;
  bool pendingWrap_ = false;
  bool cursorVisible_ = true;
  CursorShape cursorShape_ = CursorShape::kUnderline;
  std::uint64_t revision_ = 0;
};

}  // namespace kv
