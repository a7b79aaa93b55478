/*
 * Drives a text screen of 25 rows by 80 columns through colour, cursor and print calls, then reads
 * back its cells, cursor and row text. Locate and the cursor getters count from 1, while At, Put
 * and RowText count from 0, so Locate(3, 10) leads to At(2, 9). A cell's attribute holds the
 * background in its high four bits and the foreground in the low four: 14 on 1 is 0x1E. Filling
 * the last column does not yet move to the next row; only a further character or a line end does.
 */
#include "platform/console/text_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

class TextScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { screen.SetMode(); }
  // Gives the stored character codes as raw bytes, one per column, where RowText turns them into
  // UTF-8.
  std::string Row(int row) const {
    std::string text;
    for (int col = 0; col < TextScreen::kCols; ++col) text += static_cast<char>(screen.At(row, col).ch);
    return text;
  }
  TextScreen screen;
};

TEST_F(TextScreenTest, ModeSetGivesGreyBlanksAndHomeCursor) {
  TextScreen fresh;
  EXPECT_FALSE(fresh.ModeSet());
  // Colours chosen before the mode is set must not survive it: the blanks come out as 0x07, grey
  // on black.
  fresh.SetColor(15, 1);
  fresh.SetMode();
  EXPECT_TRUE(fresh.ModeSet());
  EXPECT_EQ(fresh.At(24, 79), (Cell{' ', 0x07}));
  EXPECT_EQ(fresh.CursorRow(), 1);
  EXPECT_EQ(fresh.CursorCol(), 1);
}

TEST_F(TextScreenTest, PrintUsesColoursAndAdvancesCursor) {
  screen.SetColor(14, 1);
  screen.Locate(3, 10);
  screen.Print("F4", false);
  EXPECT_EQ(screen.At(2, 9), (Cell{'F', 0x1E}));
  EXPECT_EQ(screen.At(2, 10), (Cell{'4', 0x1E}));
  EXPECT_EQ(screen.CursorRow(), 3);
  EXPECT_EQ(screen.CursorCol(), 12);
  screen.Print("", true);
  EXPECT_EQ(screen.CursorRow(), 4);
  EXPECT_EQ(screen.CursorCol(), 1);
}

TEST_F(TextScreenTest, SetColorWithNegativeKeepsThatColour) {
  screen.SetColor(15, 1);
  screen.SetColor(14, -1);
  EXPECT_EQ(screen.Foreground(), 14);
  EXPECT_EQ(screen.Background(), 1);
  screen.SetColor(-1, 0);
  EXPECT_EQ(screen.Foreground(), 14);
  EXPECT_EQ(screen.Background(), 0);
}

// The start-up status line: 80 blanks on row 25 without a line end must not scroll.
TEST_F(TextScreenTest, FullBottomRowWithoutLineEndDoesNotScroll) {
  screen.Locate(24, 1);
  screen.Print("keep me", true);
  screen.SetColor(15, 1);
  screen.Locate(25, 1);
  // The 80th blank lands in column 80 and the wrap stays pending; a scroll here would lift "keep
  // me" from row index 23 to 22.
  screen.Print(std::string(80, ' '), false);
  EXPECT_EQ(Row(23).substr(0, 7), "keep me");
  for (int col = 0; col < 80; ++col) ASSERT_EQ(screen.At(24, col), (Cell{' ', 0x1F})) << col;
  // Printing again at row 25, column 1 overwrites in place.
  screen.Locate(25, 1);
  screen.Print("\xB0\xB1", false);
  EXPECT_EQ(screen.At(24, 0).ch, 0xB0);
  EXPECT_EQ(screen.At(24, 1).ch, 0xB1);
  EXPECT_EQ(Row(23).substr(0, 7), "keep me");
}

TEST_F(TextScreenTest, LineEndOnBottomRowScrollsUpOneRow) {
  screen.Locate(1, 1);
  screen.Print("top", false);
  screen.Locate(2, 1);
  screen.Print("second", false);
  screen.Locate(25, 1);
  screen.SetColor(7, 1);
  screen.Print("bottom", true);
  EXPECT_EQ(Row(0).substr(0, 6), "second");
  EXPECT_EQ(Row(23).substr(0, 6), "bottom");
  // The new bottom row is blank in the current colours.
  EXPECT_EQ(screen.At(24, 0), (Cell{' ', 0x17}));
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(screen.CursorCol(), 1);
}

TEST_F(TextScreenTest, LongLineWrapsOntoNextRow) {
  screen.Locate(5, 75);
  // Columns 75 to 80 take six characters, the other four go to row 6 and leave the cursor in
  // column 5.
  screen.Print("abcdefghij", false);
  EXPECT_EQ(Row(4).substr(74), "abcdef");
  EXPECT_EQ(Row(5).substr(0, 4), "ghij");
  EXPECT_EQ(screen.CursorRow(), 6);
  EXPECT_EQ(screen.CursorCol(), 5);
}

TEST_F(TextScreenTest, ExactlyFullLineWithLineEndMovesDownOnce) {
  screen.Locate(5, 1);
  // The pending wrap and the line end count as one move: row 6, not 7, with no blank row between.
  screen.Print(std::string(80, 'x'), true);
  EXPECT_EQ(screen.CursorRow(), 6);
  EXPECT_EQ(screen.CursorCol(), 1);
  EXPECT_EQ(Row(5), std::string(80, ' '));
}

TEST_F(TextScreenTest, WrapFromBottomRowScrolls) {
  screen.Locate(1, 1);
  screen.Print("gone", false);
  screen.Locate(25, 78);
  // "123" fills columns 78 to 80; the "4" then forces the scroll, which lifts "123" to row index
  // 23 and drops "gone" off the top.
  screen.Print("12345", false);
  EXPECT_EQ(Row(0).substr(0, 4), "    ");
  EXPECT_EQ(Row(23).substr(77), "123");
  EXPECT_EQ(Row(24).substr(0, 2), "45");
}

TEST_F(TextScreenTest, ControlCharactersAreGlyphs) {
  screen.Locate(1, 1);
  screen.Print(std::string("a\r\nb\x01", 5), false);
  EXPECT_EQ(Row(0).substr(0, 5), std::string("a\r\nb\x01", 5));
  EXPECT_EQ(screen.CursorRow(), 1);
  // Carriage return and line feed take a cell each and show as the glyphs of codes 13 and 10.
  EXPECT_TRUE(screen.RowText(0).starts_with("a\u266A\u25D9b\u263A ")) << screen.RowText(0);
}

TEST_F(TextScreenTest, RowTextIsEightyCharactersOfUtf8) {
  screen.Locate(1, 1);
  screen.Print("\xC9\xCD\xBB\xDB", false);
  const std::string row = screen.RowText(0);
  EXPECT_TRUE(row.starts_with("\u2554\u2550\u2557\u2588 ")) << row;
  // The four box and block characters take three bytes each in UTF-8, the 76 blanks one each.
  EXPECT_EQ(row.size(), 12u + 76u);
}

TEST_F(TextScreenTest, OutOfRangeCellsAreIgnoredAndBlank) {
  const auto before = screen.Revision();
  // A write outside the screen must leave the revision alone too, not just the cells.
  screen.Put(25, 0, Cell{'x', 0x4F});
  screen.Put(0, -1, Cell{'x', 0x4F});
  EXPECT_EQ(screen.Revision(), before);
  EXPECT_EQ(screen.At(-1, 0), Cell{});
  EXPECT_EQ(screen.At(0, 80), Cell{});
  screen.Put(0, 0, Cell{'x', 0x4F});
  EXPECT_GT(screen.Revision(), before);
  EXPECT_EQ(screen.At(0, 0), (Cell{'x', 0x4F}));
}

TEST_F(TextScreenTest, LocateClampsToTheScreen) {
  screen.Locate(30, 100);
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(screen.CursorCol(), 80);
  screen.Locate(0, 0);
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorCol(), 1);
}

}  // namespace
}  // namespace kv
