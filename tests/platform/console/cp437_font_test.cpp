// Code page 437 both ways, and the 8 x 8 font of the graphics-mode text.
#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "platform/console/graphics_screen.h"
#include "platform/cp437.h"

namespace kv {
namespace {

TEST(Cp437Test, EveryByteSurvivesTheWayToUtf8AndBack) {
  std::string all;
  for (int code = 0; code < 256; ++code) all += static_cast<char>(code);
  const std::optional<std::string> back = Utf8ToCp437(Cp437ToUtf8(all));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, all);
  // The screen glyphs of the low codes map back to their codes too.
  for (int code = 1; code < 256; ++code) {
    // Code 0 is left out because it is shown as a space, and a space maps back to 32, so it could
    // not return to its own code.
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(code))), code) << code;
  }
}

TEST(Cp437Test, CharactersTheProgramDrawsByCode) {
  const struct {
    std::uint8_t code;
    char32_t unicode;
  } cases[] = {{176, U'\u2591'}, {177, U'\u2592'}, {178, U'\u2593'}, {219, U'\u2588'}, {179, U'\u2502'},
               {191, U'\u2510'}, {192, U'\u2514'}, {196, U'\u2500'}, {205, U'\u2550'}, {217, U'\u2518'},
               {218, U'\u250C'}, {251, U'\u221A'}, {130, U'\u00E9'}, {1, U'\u263A'},  {0, U' '}};
  for (const auto& c : cases) EXPECT_EQ(Cp437ToUnicode(c.code), c.unicode) << int{c.code};
}

TEST(Cp437Test, TextThatIsNotUtf8OrNotInTheCodePageHasNoCp437Form) {
  for (const char* text : {"\xC1\x81", "\xE0\x81\x81", "\xF0\x80\x81\x81",  // 'A' in overlong forms
                           "\xC3", "\x80", "\xFF", "\xE2\x82",               // cut short, stray, no lead
                           "\u00A9", "\u4E2D", "\U0001F600"}) {              // outside CP437
    // An overlong form must be refused, not decoded: the payload bits of C1 81 are 00001 and
    // 000001, which make 0x41, so a decoder that only joins the bits would accept it as a second
    // spelling of 'A'.
    EXPECT_FALSE(Utf8ToCp437(text).has_value()) << text;
  }
}

int Pixels(const std::array<std::uint8_t, 8>& glyph) {
  int count = 0;
  for (std::uint8_t row : glyph) count += std::popcount(row);
  return count;
}

TEST(Cp437Test, ControlsOfUtf8TextBecomeGlyphsAndTheRestStays) {
  struct Case {
    std::string utf8;
    std::string shown;
  };
  // Only the control characters themselves change: of an escape sequence the ESC becomes an arrow
  // and "[2J" stays as plain text. The string holding a NUL is built with its length of 3, since a
  // plain literal would end at the NUL and test just "a".
  const Case cases[] = {
      {"plain", "plain"},
      {"\x1b[2J", "\u2190[2J"},
      {std::string("a\0b", 3), "a b"},
      {"\t\r\n\x7f", "\u25CB\u266A\u25D9\u2302"},
      {"/srv/dos/\u00e9t\u00e9\u2500", "/srv/dos/\u00e9t\u00e9\u2500"},  // multi-byte characters as they are
  };
  for (const Case& c : cases) EXPECT_EQ(ControlsAsGlyphs(c.utf8), c.shown) << testing::PrintToString(c.utf8);
}

TEST(Font8x8Test, EveryCharacterButTheBlanksHasPixels) {
  for (int code = 0; code < 256; ++code) {
    const bool blank = code == 0 || code == 32 || code == 255;
    // Comparing with the flag checks both directions: the three blank codes must have no pixel
    // set, and the others at least one.
    EXPECT_EQ(Pixels(FontGlyph8x8(static_cast<std::uint8_t>(code))) == 0, blank) << code;
  }
}

// Line characters must meet their neighbours, so that frames close.
TEST(Font8x8Test, LinesReachTheEdgesOfTheirCell) {
  const auto fullRow = [](int code) {
    for (std::uint8_t row : FontGlyph8x8(static_cast<std::uint8_t>(code))) {
      // One byte is one row of eight pixels, so 0xFF touches both the left and the right edge of
      // the cell.
      if (row == 0xFF) return true;
    }
    return false;
  };
  const auto fullColumn = [](int code) {
    std::uint8_t all = 0xFF;
    // A bit survives the AND only if it is set in all eight rows, which means a column unbroken
    // from top to bottom.
    for (std::uint8_t row : FontGlyph8x8(static_cast<std::uint8_t>(code))) all &= row;
    return all != 0;
  };
  for (int code : {196, 205, 197, 206}) EXPECT_TRUE(fullRow(code)) << code;
  for (int code : {179, 186, 197, 206, 219}) EXPECT_TRUE(fullColumn(code)) << code;
  EXPECT_LT(Pixels(FontGlyph8x8(176)), Pixels(FontGlyph8x8(177)));
  EXPECT_LT(Pixels(FontGlyph8x8(177)), Pixels(FontGlyph8x8(178)));
  EXPECT_EQ(Pixels(FontGlyph8x8(219)), 64);
}

// The pointers are triangles, wider at their back than the arrows 26 and 27.
TEST(Font8x8Test, PointersAreTriangles) {
  const auto& right = FontGlyph8x8(16);
  const auto& left = FontGlyph8x8(17);
  // The high bit is the leftmost pixel. A right-pointing triangle has its back on the left, so its
  // top row 0 and bottom row 6 must start there; the left-pointing one mirrors this with the low
  // bit.
  EXPECT_EQ(right[0] & 0x80, 0x80);
  EXPECT_EQ(right[6] & 0x80, 0x80);
  EXPECT_EQ(left[0] & 0x01, 0x01);
  EXPECT_EQ(left[6] & 0x01, 0x01);
  EXPECT_GT(Pixels(right), Pixels(FontGlyph8x8(26)));
}

}  // namespace
}  // namespace kv
