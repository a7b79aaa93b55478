#include "platform/console/terminal_fit.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace kv::terminal {

namespace {

constexpr std::uint8_t kLightShade = 0xB0, kMediumShade = 0xB1, kDarkShade = 0xB2;
constexpr std::uint8_t kVerticalLine = 0xB3, kDoubleVerticalLine = 0xBA;
constexpr int kShadowWidth = 2;  // the columns a frame's shadow takes beside its right side

int Background(const Cell& cell) { return cell.attr >> 4 & 0x0F; }
int Foreground(const Cell& cell) { return cell.attr & 0x0F; }

bool IsBlank(const Cell& cell) {
  return cell.ch == ' ' || cell.ch == 0x00 || cell.ch == 0xFF || Foreground(cell) == Background(cell);
}
bool IsShade(const Cell& cell) { return cell.ch == kLightShade || cell.ch == kMediumShade || cell.ch == kDarkShade; }
bool IsVerticalLine(const Cell& cell) { return cell.ch == kVerticalLine || cell.ch == kDoubleVerticalLine; }

bool ContinuedAboveOrBelow(const TextScreen& screen, int row, int col) {
  const Cell cell = screen.At(row, col);
  return (row > 0 && screen.At(row - 1, col) == cell) ||
         (row + 1 < TextScreen::kRows && screen.At(row + 1, col) == cell);
}

// A stretch of the row between frame lines (or the row's ends) that shows nothing:
// blanks of one background, after the shadow of a frame if one stands beside the line
// it starts at (two blank cells that go on above or below, of a background of their
// own, as a shadow falls on a page of another colour);
// or, outside the outermost lines, the backdrop in one look with blanks of one
// background, where every cell goes on above or below, so that neither a bar starting
// nor a shadow's bottom edge passes.
bool StretchIsPlain(const TextScreen& screen, int row, int from, int to, bool outside) {
  if (from > 0 && IsVerticalLine(screen.At(row, from - 1))) {
    const int shadowEnd = std::min(to, from + kShadowWidth);
    int col = from;
    while (col < shadowEnd && IsBlank(screen.At(row, col)) && ContinuedAboveOrBelow(screen, row, col) &&
           Background(screen.At(row, col)) == Background(screen.At(row, from))) {
      ++col;
    }
    if (col == shadowEnd) from = col;
  }
  std::optional<int> blankBackground;
  std::optional<Cell> shade;
  bool everyCellContinued = true;
  for (int col = from; col < to; ++col) {
    const Cell cell = screen.At(row, col);
    if (IsBlank(cell)) {
      if (blankBackground && *blankBackground != Background(cell)) return false;
      blankBackground = Background(cell);
    } else if (outside && IsShade(cell) && (!shade || *shade == cell)) {
      shade = cell;
    } else {
      return false;
    }
    everyCellContinued = everyCellContinued && ContinuedAboveOrBelow(screen, row, col);
  }
  return !shade || everyCellContinued;
}

}  // namespace

bool RowShowsNothing(const TextScreen& screen, int row) {
  if (row < 0 || row >= TextScreen::kRows) return false;
  if (screen.CursorVisible() && screen.CursorRow() - 1 == row) return false;
  std::vector<int> lines;
  for (int col = 0; col < TextScreen::kCols; ++col) {
    if (IsVerticalLine(screen.At(row, col))) lines.push_back(col);
  }
  if (lines.empty()) return StretchIsPlain(screen, row, 0, TextScreen::kCols, true);
  if (!StretchIsPlain(screen, row, 0, lines.front(), true)) return false;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (!StretchIsPlain(screen, row, lines[i] + 1, lines[i + 1], false)) return false;
  }
  return StretchIsPlain(screen, row, lines.back() + 1, TextScreen::kCols, true);
}

std::optional<int> RowToLeaveOut(const TextScreen& screen, std::optional<int> previous) {
  if (previous && RowShowsNothing(screen, *previous)) return previous;
  for (int row = 0; row < TextScreen::kRows; ++row) {
    if (RowShowsNothing(screen, row)) return row;
  }
  return std::nullopt;
}

std::optional<int> RowMap::TerminalRow(int screenRow) const {
  if (!leftOut_) return screenRow;
  if (screenRow == *leftOut_) return std::nullopt;
  return screenRow < *leftOut_ ? screenRow : screenRow - 1;
}

int RowMap::ScreenRow(int terminalRow) const {
  if (!leftOut_ || terminalRow < *leftOut_) return terminalRow;
  return terminalRow + 1;
}

std::vector<std::string> GrowRequest(int cols, int rows, int neededRows) {
  std::vector<std::string> lines;
  if (cols <= 0 || rows <= 0) return lines;
  const std::string paragraphs[] = {
      "Please make this terminal",
      "at least 80 x " + std::to_string(neededRows) + " characters.",
      "It is " + std::to_string(cols) + " x " + std::to_string(rows) + " now.",
  };
  const auto width = static_cast<std::size_t>(cols);
  for (const std::string& paragraph : paragraphs) {
    // Greedy word wrap; a word wider than the terminal is cut.
    std::string line;
    std::size_t at = 0;
    while (at < paragraph.size()) {
      std::size_t end = paragraph.find(' ', at);
      if (end == std::string::npos) end = paragraph.size();
      std::string_view word(paragraph.data() + at, end - at);
      at = end + 1;
      if (!line.empty() && line.size() + 1 + word.size() > width) {
        lines.push_back(line);
        line.clear();
      }
      if (!line.empty()) line += ' ';
      line += word.substr(0, width - std::min(width, line.size()));
    }
    if (!line.empty()) lines.push_back(line);
  }
  if (lines.size() > static_cast<std::size_t>(rows)) lines.resize(static_cast<std::size_t>(rows));
  return lines;
}

ScreenOrigin CentredOrigin(int cols, int rows, int rowsShown) {
  ScreenOrigin origin;
  if (rows > rowsShown) origin.row = (rows - rowsShown) / 2;
  if (cols > TextScreen::kCols) origin.col = (cols - TextScreen::kCols) / 2;
  return origin;
}

}  // namespace kv::terminal
