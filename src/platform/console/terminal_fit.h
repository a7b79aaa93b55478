#pragma once
// How the 80 x 25 text screen fits the terminal it is shown on. A terminal one row
// short (80 x 24, the default of most terminals) shows the screen without one row that
// shows nothing at that moment; a terminal too small even for that is asked to grow.
// Nothing here touches the terminal: screen cells in, rows and lines out.
#include <optional>
#include <string>
#include <vector>

#include "platform/console/text_screen.h"

namespace kv::terminal {

// True when row `row` (0-based) of `screen` shows nothing a user could miss, judged
// by the characters and the attributes of the whole row. The row splits at the
// vertical lines of frames (│ ║) into stretches; each must be blank cells (a blank,
// NUL or 255, or any character drawn in its own background colour) all of one
// background, but for the two columns of a frame's shadow beside a line, which may
// differ where they go on above or below. Outside the outermost lines a stretch may
// also be the shaded backdrop (░ ▒ ▓ in one look) with such blanks, as long as every
// cell of it goes on in the same cell above or below. So a row of blanks, a backdrop
// row and the two sides of a frame (with its shadow) with nothing between them show
// nothing; text, a bar, a field of another colour, a frame's top or bottom line, a
// shadow's bottom edge or the visible cursor do.
bool RowShowsNothing(const TextScreen& screen, int row);

// The row a terminal one row short leaves out of `screen`, or nothing when every row
// shows something. The row left out of the screen before (`previous`) stays out while
// it still shows nothing, so that the picture does not jump a row as parts of the
// screen change; otherwise the topmost such row.
std::optional<int> RowToLeaveOut(const TextScreen& screen, std::optional<int> previous);

// The rows of the terminal against the rows of the screen, with one row left out or
// none. Mouse reports come in terminal rows and go through the same map.
class RowMap {
 public:
  RowMap() = default;  // every row on the terminal row of its own number
  explicit RowMap(std::optional<int> leftOut) : leftOut_(leftOut) {}

  std::optional<int> LeftOut() const { return leftOut_; }
  // The terminal row that shows screen row `screenRow`; nothing for the row left out.
  std::optional<int> TerminalRow(int screenRow) const;
  // The screen row that terminal row `terminalRow` shows. Rows outside the terminal
  // map to rows outside the screen, so that a release beside it stays beside it.
  int ScreenRow(int terminalRow) const;

  bool operator==(const RowMap&) const = default;

 private:
  std::optional<int> leftOut_;
};

// The terminal cell that shows the screen's top left cell: the screen (80 columns,
// `rowsShown` rows) centred on a terminal of `cols` x `rows`, an odd cell left over to
// the right and below; 0 where the terminal is no larger. Mouse reports go back
// through the same offset.
struct ScreenOrigin {
  int row = 0;
  int col = 0;
  bool operator==(const ScreenOrigin&) const = default;
};
ScreenOrigin CentredOrigin(int cols, int rows, int rowsShown);

// The request to grow a terminal of `cols` x `rows` to at least 80 x `neededRows`,
// with the size it has now: three short lines where they fit, the words wrapped to
// narrower terminals and cut to the width, and no more lines than the terminal has.
std::vector<std::string> GrowRequest(int cols, int rows, int neededRows);

}  // namespace kv::terminal
