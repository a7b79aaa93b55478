/*
 * Keeps a text screen in memory as a grid of cells, with a cursor, current colours and a revision
 * number, and draws nothing itself. Print, Clear and Scroll paint with the current colours, while
 * Put stores a finished cell and leaves cursor and colours alone. Changes to cells or cursor go
 * through Touch, which is how a reader of the revision learns of them. Cursor positions count from
 * 1 and cell indexes from 0.
 */
#include "platform/console/text_screen.h"

#include <algorithm>

#include "platform/cp437.h"

namespace kv {

namespace {
// Background in the high four bits, foreground in the low four: 15 on 1 gives 0x1F.
std::uint8_t Attribute(int foreground, int background) {
  return static_cast<std::uint8_t>((background & 0x0F) << 4 | (foreground & 0x0F));
}
}  // namespace

void TextScreen::SetMode() {
  modeSet_ = true;
  foreground_ = 7;
  background_ = 0;
  cursorVisible_ = true;
  cursorShape_ = CursorShape::kUnderline;
  // Comes after the colours are reset, because Clear fills the cells with them.
  Clear();
}

void TextScreen::SetColor(int foreground, int background) {
  // No Touch here: cells already written keep their attribute, so nothing visible changes.
  if (foreground >= 0) foreground_ = foreground & 0x0F;
  if (background >= 0) background_ = background & 0x0F;
}

void TextScreen::Clear() {
  const Cell blank{' ', Attribute(foreground_, background_)};
  for (auto& row : cells_) row.fill(blank);
  cursorRow_ = 1;
  cursorCol_ = 1;
  pendingWrap_ = false;
  Touch();
}

void TextScreen::Locate(int row, int col) {
  cursorRow_ = std::clamp(row, 1, kRows);
  cursorCol_ = std::clamp(col, 1, kCols);
  pendingWrap_ = false;
  Touch();
}

void TextScreen::SetCursorShape(CursorShape shape) {
  if (cursorShape_ == shape) return;
  cursorShape_ = shape;
  Touch();
}

void TextScreen::SetCursorVisible(bool visible) {
  if (visible == cursorVisible_) return;
  cursorVisible_ = visible;
  Touch();
}

void TextScreen::Print(std::string_view cp437, bool endLine) {
  const std::uint8_t attr = Attribute(foreground_, background_);
  // A DOS console moves to the next line only when something follows a full line,
  // so the bottom-right cell can be written without scrolling the screen.
  auto newLine = [this] {
    pendingWrap_ = false;
    cursorCol_ = 1;
    if (cursorRow_ == kRows) {
      Scroll();
    } else {
      ++cursorRow_;
    }
  };
  for (char c : cp437) {
    if (pendingWrap_) newLine();
    // The cursor counts from 1, the array from 0.
    cells_[cursorRow_ - 1][cursorCol_ - 1] = Cell{static_cast<std::uint8_t>(c), attr};
    if (cursorCol_ == kCols) {
      pendingWrap_ = true;
    } else {
      ++cursorCol_;
    }
  }
  // newLine also drops a pending wrap, so 80 characters with a line end move down one row, not
  // two.
  if (endLine) newLine();
  Touch();
}

void TextScreen::Scroll() {
  std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
  // The move leaves the last row's old cells in place, so they must be blanked. The cursor is not
  // moved here.
  cells_.back().fill(Cell{' ', Attribute(foreground_, background_)});
}

Cell TextScreen::At(int row, int col) const {
  if (row < 0 || row >= kRows || col < 0 || col >= kCols) return Cell{};
  return cells_[row][col];
}

void TextScreen::Put(int row, int col, Cell cell) {
  if (row < 0 || row >= kRows || col < 0 || col >= kCols) return;
  if (cells_[row][col] == cell) return;
  cells_[row][col] = cell;
  Touch();
}

std::string TextScreen::RowText(int row) const {
  // Every cell as the glyph a PC shows, control codes included, so a row is always
  // 80 printable characters.
  std::string cells;
  for (int col = 0; col < kCols; ++col) cells += static_cast<char>(At(row, col).ch);
  return Cp437GlyphsToUtf8(cells);
}

}  // namespace kv
