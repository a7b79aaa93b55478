// The DOS colours on the colours terminals have: every attribute on every kind of
// terminal, so that no cell whose glyph DOS shows is hidden on one.
#include "platform/console/terminal_colours.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kv::terminal {
namespace {

// The glyph test loops over this list, so a kind added to ColourKind is covered there only once it
// is listed here as well.
constexpr ColourKind kKinds[] = {ColourKind::kMonochrome, ColourKind::kEight, ColourKind::kSixteen,
                                 ColourKind::kDirect};

// Names the kind in a failure's trace. The switch has no default, so a compiler that warns about
// unhandled enumerators can point here when a kind is added.
const char* NameOf(ColourKind kind) {
  switch (kind) {
    case ColourKind::kMonochrome: return "monochrome";
    case ColourKind::kEight: return "8 colours";
    case ColourKind::kSixteen: return "16 colours";
    case ColourKind::kDirect: return "direct colour";
  }
  return "?";
}

TEST(TerminalColours, EveryGlyphDosShowsShowsOnEveryKindOfTerminal) {
  for (const ColourKind kind : kKinds) {
    SCOPED_TRACE(NameOf(kind));
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never reach 256.
    // The cast below then always fits.
    for (int attribute = 0; attribute < 256; ++attribute) {
      if ((attribute & 0x0F) == (attribute >> 4)) continue;  // DOS shows no glyph either
      SCOPED_TRACE(attribute);
      const TerminalLook look = LookOf(kind, static_cast<std::uint8_t>(attribute));
      // The shown colours are compared, not the numbers in the look, because bold and reverse
      // change what is seen. On eight colours 0x08 gives 0 on 0 with bold: equal numbers, yet dark
      // grey on black.
      EXPECT_NE(ShownForeground(kind, look), ShownBackground(kind, look));
    }
  }
}

// Where the terminal has the colours, they are DOS's own, in the terminal's order.
TEST(TerminalColours, SixteenAndDirectColoursAreTheDosOnes) {
  for (int attribute = 0; attribute < 256; ++attribute) {
    SCOPED_TRACE(attribute);
    // The whole high nibble is the background, so 8 to 15 are bright backgrounds here and not
    // blinking text. 0x1C splits into foreground 12 and background 1.
    const int foreground = attribute & 0x0F, background = attribute >> 4;
    for (const ColourKind kind : {ColourKind::kSixteen, ColourKind::kDirect}) {
      const TerminalLook look = LookOf(kind, static_cast<std::uint8_t>(attribute));
      EXPECT_EQ(ShownForeground(kind, look), DosRgb(foreground));
      EXPECT_EQ(ShownBackground(kind, look), DosRgb(background));
      // These kinds have a colour of its own for each bright shade, so brightness must not be
      // asked for a second time through bold.
      EXPECT_FALSE(look.bold || look.reverse);
    }
  }
  // Blue is DOS 1 and ANSI 4; light red DOS 12 and ANSI 9.
  EXPECT_EQ(LookOf(ColourKind::kSixteen, 0x1C), (TerminalLook{9, 4, false, false}));
  // For direct colour the look holds 0xRRGGBB values where the other kinds hold colour numbers.
  EXPECT_EQ(LookOf(ColourKind::kDirect, 0x1C), (TerminalLook{0xFF5555, 0x0000AA, false, false}));
}

// A bright foreground loses its 8 and gains bold: 0x1F is 15 on 1, which becomes ANSI 7 bold on 4.
// A bright background just loses its 8, which can make the two meet: 0x91 is 1 on 9, both ANSI 4,
// and bold on the foreground keeps the glyph visible.
TEST(TerminalColours, EightColoursShowTheBrightHalfByBoldAndMoveOnlyAClashingForeground) {
  const struct {
    const char* name;
    std::uint8_t attribute;
    TerminalLook look;  // ANSI colour numbers
  } cases[] = {
      {"the backdrop, dark grey on black", 0x08, {0, 0, true, false}},
      {"light grey on black", 0x07, {7, 0, false, false}},
      {"white on blue", 0x1F, {7, 4, true, false}},
      {"light cyan on blue", 0x1B, {6, 4, true, false}},
      {"yellow on red", 0x4E, {3, 1, true, false}},
      {"black on dark grey: dark grey on black", 0x80, {0, 0, true, false}},
      {"light grey on white: white on light grey", 0xF7, {7, 7, true, false}},
      {"light grey on dark grey: white on black", 0x87, {7, 0, false, false}},
      {"blue on light blue: light blue on blue", 0x91, {4, 4, true, false}},
      {"black on black stays as it is", 0x00, {0, 0, false, false}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(LookOf(ColourKind::kEight, test.attribute), test.look);
  }
}

// Both colour numbers stay 0, and the two attributes are decided separately: 0x1F has background
// 1, hence reverse, and foreground 15, hence bold.
TEST(TerminalColours, MonochromeIsReverseForAnyBackgroundAndBoldForTheBrightHalf) {
  EXPECT_EQ(LookOf(ColourKind::kMonochrome, 0x07), (TerminalLook{0, 0, false, false}));
  EXPECT_EQ(LookOf(ColourKind::kMonochrome, 0x08), (TerminalLook{0, 0, true, false}));
  EXPECT_EQ(LookOf(ColourKind::kMonochrome, 0x1F), (TerminalLook{0, 0, true, true}));
  EXPECT_EQ(LookOf(ColourKind::kMonochrome, 0x70), (TerminalLook{0, 0, false, true}));
}

// The RGB flag outranks the count, since 256 colours with it are direct and without it sixteen. A
// count of 1 << 24 is direct even without the flag, and two colours are too few to be used as
// colours.
TEST(TerminalColours, TheKindComesFromTheDescription) {
  const struct {
    bool hasColours;
    int colours;
    bool direct;
    ColourKind kind;
  } cases[] = {
      {false, -1, false, ColourKind::kMonochrome},  // vt220
      {true, 8, false, ColourKind::kEight},         // xterm, linux
      {true, 16, false, ColourKind::kSixteen},      // xterm-16color
      {true, 256, false, ColourKind::kSixteen},     // xterm-256color
      {true, 1 << 24, false, ColourKind::kDirect},  // xterm-direct
      {true, 256, true, ColourKind::kDirect},       // a description with the RGB flag
      {true, 2, false, ColourKind::kMonochrome},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.colours);
    EXPECT_EQ(ColourKindOf(test.hasColours, test.colours, test.direct), test.kind);
  }
}

}  // namespace
}  // namespace kv::terminal
