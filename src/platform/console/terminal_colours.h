#pragma once
// The 16 DOS colours on the colours a terminal has. A DOS cell whose foreground and
// background differ shows its glyph; on the terminal it must show too, so the look of
// every cell is chosen here, where it can be tried for every attribute and every kind
// of terminal without one. Nothing here sends SGR 8 (concealed): no look hides text.
#include <cstdint>

namespace kv::terminal {

// What a terminal can show: no colours (vt100, vt220: bold and reverse only), the
// eight ANSI colours (the bright half of the foregrounds by bold, as the Linux console
// and xterm show bold), sixteen or more indexed colours, or direct colour (RGB).
enum class ColourKind { kMonochrome, kEight, kSixteen, kDirect };

// The kind from the description: its colour count, and whether colours are RGB
// values (the RGB flag, or 2^24 colours).
ColourKind ColourKindOf(bool hasColours, int colours, bool directColour);

// A cell on the terminal: the foreground and background colour numbers as the
// terminal takes them (ANSI order; RGB values for kDirect; unused for kMonochrome),
// with bold and reverse.
struct TerminalLook {
  int foreground = 0;
  int background = 0;
  bool bold = false;
  bool reverse = false;
  friend bool operator==(const TerminalLook&, const TerminalLook&) = default;
};

// The look of DOS attribute `attribute` (background * 16 + foreground). Where the
// terminal would show foreground and background in one colour although DOS shows them
// apart, the foreground is the nearest colour the terminal shows apart from the
// background.
TerminalLook LookOf(ColourKind kind, std::uint8_t attribute);

// The colour (0xRRGGBB) a terminal of `kind` shows for `look`'s foreground and
// background, as the Linux console and xterm show them (bold brightens the eight
// colours). For kMonochrome: white on black, swapped by reverse, the foreground
// brighter by bold. What a test compares to see that a glyph stays visible.
std::uint32_t ShownForeground(ColourKind kind, const TerminalLook& look);
std::uint32_t ShownBackground(ColourKind kind, const TerminalLook& look);

// The VGA text-mode colour of DOS colour 0..15, as 0xRRGGBB.
std::uint32_t DosRgb(int colour);

}  // namespace kv::terminal
