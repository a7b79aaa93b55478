// Which row a terminal of 24 rows leaves out of the 80 x 25 screen, how its rows (and
// mouse rows) map onto the screen's, and the request to grow a terminal too small.
#include "platform/console/terminal_fit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace kv::terminal {
namespace {

constexpr std::uint8_t kShade = 0xB0, kVertical = 0xB3, kHorizontal = 0xC4;

void Fill(TextScreen& screen, int row, int from, int to, std::uint8_t ch, std::uint8_t attr) {
  for (int col = from; col < to; ++col) screen.Put(row, col, Cell{ch, attr});
}

void Write(TextScreen& screen, int row, int col, const std::string& text, std::uint8_t attr) {
  for (char c : text) screen.Put(row, col++, Cell{static_cast<std::uint8_t>(c), attr});
}

// A page as the wizard draws one: the grey shaded backdrop, a frame from row 3 to 21
// over columns 7 to 72 with a blank black inside, and its shadow, the backdrop drawn
// black on black, two columns to the right and one row below.
TextScreen PageScreen() {
  TextScreen screen;
  screen.SetMode();
  screen.SetCursorVisible(false);
  for (int row = 0; row < TextScreen::kRows; ++row) Fill(screen, row, 0, 80, kShade, 0x08);
  Fill(screen, 3, 7, 73, kHorizontal, 0x1B);
  for (int row = 4; row < 21; ++row) {
    screen.Put(row, 7, Cell{kVertical, 0x07});
    Fill(screen, row, 8, 72, ' ', 0x07);
    screen.Put(row, 72, Cell{kVertical, 0x07});
  }
  Fill(screen, 21, 7, 73, kHorizontal, 0x07);
  for (int row = 4; row <= 21; ++row) Fill(screen, row, 73, 75, kShade, 0x00);
  Fill(screen, 22, 9, 75, kShade, 0x00);
  Write(screen, 10, 10, "This wizard will install Korvane", 0x0F);
  return screen;
}

TEST(TerminalFitTest, RowsThatShowNothingAndRowsThatShowSomething) {
  struct Case {
    const char* what;
    std::function<void(TextScreen&)> change;  // applied to PageScreen()
    int row;
    bool showsNothing;
  };
  const Case cases[] = {
      {"the backdrop above the page", {}, 1, true},
      {"the backdrop below the page", {}, 24, true},
      {"the two sides of the frame, a shadow beside them", {}, 5, true},
      {"the row of the shadow under the frame", {}, 22, false},
      {"the frame's top line", {}, 3, false},
      {"the frame's bottom line", {}, 21, false},
      {"a line of text", {}, 10, false},
      {"a row of blanks in one colour",
       [](TextScreen& s) { Fill(s, 24, 0, 80, ' ', 0x1F); }, 24, true},
      {"NUL and 255 are blanks too",
       [](TextScreen& s) { Fill(s, 24, 0, 40, 0x00, 0x07); Fill(s, 24, 40, 80, 0xFF, 0x07); }, 24, true},
      {"blanks of two colours",
       [](TextScreen& s) { Fill(s, 24, 0, 40, ' ', 0x07); Fill(s, 24, 40, 80, ' ', 0x17); }, 24, false},
      {"text drawn in its own background colour cannot be seen",
       [](TextScreen& s) { Write(s, 5, 20, "hidden", 0x00); }, 5, true},
      {"a single character inside the frame", [](TextScreen& s) { Write(s, 5, 40, ".", 0x07); }, 5, false},
      {"a bar of shades inside the frame", [](TextScreen& s) { Fill(s, 5, 20, 40, kShade, 0x07); }, 5, false},
      {"an empty field of another colour inside the frame",
       [](TextScreen& s) { Fill(s, 5, 20, 40, ' ', 0x1F); }, 5, false},
      {"a shade alone on its row (a bar beginning on blanks)",
       [](TextScreen& s) {
         for (int row = 23; row < 25; ++row) Fill(s, row, 0, 80, ' ', 0x07);
         Fill(s, 24, 0, 80, ' ', 0x1F);
         s.Put(24, 0, Cell{kShade, 0x1F});
       },
       24, false},
      {"the backdrop in two looks",
       [](TextScreen& s) { for (int row = 0; row < 3; ++row) Fill(s, row, 40, 80, kShade, 0x19); }, 1, false},
      {"a box inside the frame: each stretch between lines is plain",
       [](TextScreen& s) {
         s.Put(5, 20, Cell{kVertical, 0x70});
         Fill(s, 5, 21, 50, ' ', 0x70);
         s.Put(5, 50, Cell{kVertical, 0x70});
         Fill(s, 5, 51, 53, ' ', 0x00);  // the box's shadow on the page
       },
       5, true},
      {"a box inside a red frame, its black shadow on the red",
       [](TextScreen& s) {
         for (int row = 4; row < 21; ++row) Fill(s, row, 8, 72, ' ', 0x4E);
         for (int row = 4; row < 8; ++row) {
           s.Put(row, 20, Cell{kVertical, 0x70});
           Fill(s, row, 21, 50, ' ', 0x70);
           s.Put(row, 50, Cell{kVertical, 0x70});
           Fill(s, row, 51, 53, ' ', 0x00);
         }
       },
       5, true},
      {"two cells of another colour beside a line that is no shadow",
       [](TextScreen& s) { Fill(s, 5, 8, 10, ' ', 0x40); }, 5, false},
      {"a box inside the frame with its blanks in two colours",
       [](TextScreen& s) {
         s.Put(5, 20, Cell{kVertical, 0x70});
         Fill(s, 5, 21, 35, ' ', 0x70);
         Fill(s, 5, 35, 50, ' ', 0x10);
         s.Put(5, 50, Cell{kVertical, 0x70});
       },
       5, false},
      {"the visible cursor on a blank row",
       [](TextScreen& s) {
         s.SetCursorVisible(true);
         s.Locate(6, 30);
       },
       5, false},
      {"a hidden cursor on a blank row", [](TextScreen& s) { s.Locate(6, 30); }, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextScreen screen = PageScreen();
    if (c.change) c.change(screen);
    EXPECT_EQ(RowShowsNothing(screen, c.row), c.showsNothing);
  }
}

TEST(TerminalFitTest, TheRowLeftOutIsTheTopmostUnlessTheOneBeforeStillShowsNothing) {
  TextScreen screen = PageScreen();
  EXPECT_EQ(RowToLeaveOut(screen, std::nullopt), 0);
  EXPECT_EQ(RowToLeaveOut(screen, 23), 23) << "the row left out before stays out";
  EXPECT_EQ(RowToLeaveOut(screen, 10), 0) << "a row of text is never left out";
  // Text over the backdrop rows: the first row left that shows nothing.
  for (int row = 0; row < 3; ++row) Write(screen, row, 0, "status", 0x0F);
  EXPECT_EQ(RowToLeaveOut(screen, 1), 4);
}

TEST(TerminalFitTest, AScreenWhereEveryRowShowsSomethingHasNoRowToLeaveOut) {
  TextScreen screen;
  screen.SetMode();
  for (int row = 0; row < TextScreen::kRows; ++row) Write(screen, row, 0, "row " + std::to_string(row), 0x07);
  EXPECT_EQ(RowToLeaveOut(screen, std::nullopt), std::nullopt);
  EXPECT_EQ(RowToLeaveOut(screen, 3), std::nullopt);
}

// The program's own pages as their reviewed snapshots hold them (text and colours): a
// terminal of 24 rows can show each of them whole. The installing page fills all 25
// rows, so the row it loses is one inside its frame.
TEST(TerminalFitTest, EveryWizardPageHasARowToLeaveOut) {
  const std::filesystem::path folder = std::filesystem::path(KV_SOURCE_DIR) / "tests/wizard/snapshots";
  int pages = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path());
    std::vector<std::string> text, attributes;
    std::map<char, std::uint8_t> legend;
    std::string line, part;
    while (std::getline(in, line)) {
      if (line == "text" || line == "attributes" || line == "legend") {
        part = line;
      } else if (part == "text" && !line.empty()) {
        text.push_back(line.substr(0, line.size() - 1));  // without the closing '|'
      } else if (part == "attributes" && !line.empty()) {
        attributes.push_back(line);
      } else if (part == "legend" && line.size() > 4) {
        legend[line[0]] = static_cast<std::uint8_t>(std::stoi(line.substr(2, 2), nullptr, 16));
      }
    }
    ASSERT_EQ(text.size(), 25u);
    ASSERT_EQ(attributes.size(), 25u);
    TextScreen screen;
    screen.SetMode();
    screen.SetCursorVisible(false);
    for (int row = 0; row < TextScreen::kRows; ++row) {
      const std::optional<std::string> cp437 = Utf8ToCp437(text[row]);
      ASSERT_TRUE(cp437 && cp437->size() == 80u) << text[row];
      for (int col = 0; col < TextScreen::kCols; ++col) {
        screen.Put(row, col, Cell{static_cast<std::uint8_t>((*cp437)[col]), legend.at(attributes[row][col])});
      }
    }
    const std::optional<int> row = RowToLeaveOut(screen, std::nullopt);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(text[*row].find_first_not_of("\u2591 \u2502"), std::string::npos) << text[*row];
    ++pages;
  }
  EXPECT_GT(pages, 0) << "no snapshots in " << folder;
}

TEST(TerminalFitTest, TerminalRowsMapPastTheRowLeftOut) {
  const RowMap whole;
  EXPECT_EQ(whole.TerminalRow(24), 24);
  EXPECT_EQ(whole.ScreenRow(0), 0);
  EXPECT_EQ(whole.ScreenRow(24), 24);

  struct Case {
    int leftOut;
    int terminalRow;
    int screenRow;
  };
  const Case cases[] = {
      {0, 0, 1},   {0, 23, 24}, {12, 11, 11}, {12, 12, 13}, {24, 0, 0},
      {24, 23, 23}, {5, -1, -1} /* above the terminal */, {5, 24, 25} /* below it */,
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.leftOut << " left out, terminal row " << c.terminalRow);
    const RowMap map(c.leftOut);
    EXPECT_EQ(map.ScreenRow(c.terminalRow), c.screenRow);
  }
  // Every screen row but the one left out has a terminal row, and maps back to itself.
  for (int leftOut = 0; leftOut < TextScreen::kRows; ++leftOut) {
    const RowMap map(leftOut);
    std::vector<int> shownAt;
    for (int row = 0; row < TextScreen::kRows; ++row) {
      const std::optional<int> terminalRow = map.TerminalRow(row);
      if (row == leftOut) {
        EXPECT_EQ(terminalRow, std::nullopt);
        continue;
      }
      ASSERT_TRUE(terminalRow.has_value());
      EXPECT_EQ(map.ScreenRow(*terminalRow), row);
      shownAt.push_back(*terminalRow);
    }
    std::vector<int> expected(TextScreen::kRows - 1);
    for (int i = 0; i < TextScreen::kRows - 1; ++i) expected[i] = i;
    EXPECT_EQ(shownAt, expected) << "left out " << leftOut;
  }
}

TEST(TerminalFitTest, TheRequestToGrowFitsTerminalsOfAnySize) {
  struct Case {
    int cols, rows, needed;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {60, 20, 25, {"Please make this terminal", "at least 80 x 25 characters.", "It is 60 x 20 now."}},
      {79, 30, 24, {"Please make this terminal", "at least 80 x 24 characters.", "It is 79 x 30 now."}},
      {20, 5, 25, {"Please make this", "terminal", "at least 80 x 25", "characters.", "It is 20 x 5 now."}},
      {20, 3, 25, {"Please make this", "terminal", "at least 80 x 25"}},
      {6, 4, 25, {"Please", "make", "this", "termin"}},
      {0, 10, 25, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cols << " x " << c.rows);
    const std::vector<std::string> lines = GrowRequest(c.cols, c.rows, c.needed);
    EXPECT_EQ(lines, c.lines);
    for (const std::string& line : lines) EXPECT_LE(static_cast<int>(line.size()), c.cols) << line;
  }
}

// The screen stands in the middle of a larger terminal; mouse reports go back through
// the same offset, so the cell a click lands on is the one drawn there.
TEST(TerminalFitTest, TheScreenIsCentredInALargerTerminal) {
  const struct {
    int cols, rows, rowsShown;
    ScreenOrigin origin;
  } cases[] = {
      {80, 25, 25, {0, 0}},   {80, 24, 24, {0, 0}},  {100, 30, 25, {2, 10}}, {101, 31, 25, {3, 10}},
      {81, 26, 25, {0, 0}},   {120, 24, 24, {0, 20}}, {200, 60, 25, {17, 60}}, {60, 20, 25, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + " x " + std::to_string(c.rows));
    const ScreenOrigin origin = CentredOrigin(c.cols, c.rows, c.rowsShown);
    EXPECT_EQ(origin, c.origin);
    // As much room to the right and below as to the left and above, or one more.
    if (c.cols >= 80) {
      EXPECT_LE(c.cols - 80 - 2 * origin.col, 1);
    }
    if (c.rows >= c.rowsShown) {
      EXPECT_LE(c.rows - c.rowsShown - 2 * origin.row, 1);
    }
  }
}

}  // namespace
}  // namespace kv::terminal
