#include "platform/console/terminal_colours.h"

namespace kv::terminal {

namespace {

// DOS counts blue before red, ANSI red before blue.
constexpr int kAnsiOfDos[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kDosOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // the same swap, undone

constexpr std::uint32_t kVga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

long Distance(std::uint32_t a, std::uint32_t b) {
  long sum = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const long d = static_cast<long>(a >> shift & 0xFF) - static_cast<long>(b >> shift & 0xFF);
    sum += d * d;
  }
  return sum;
}

// The eight colours and bold: a foreground as such a terminal shows DOS colour `dos`.
TerminalLook EightColourForeground(int dos, TerminalLook look) {
  look.foreground = kAnsiOfDos[dos & 7];
  look.bold = (dos & 8) != 0;
  return look;
}

}  // namespace

std::uint32_t DosRgb(int colour) { return kVga[colour & 15]; }

ColourKind ColourKindOf(bool hasColours, int colours, bool directColour) {
  if (!hasColours || colours < 8) return ColourKind::kMonochrome;
  if (directColour || colours >= (1 << 24)) return ColourKind::kDirect;
  return colours >= 16 ? ColourKind::kSixteen : ColourKind::kEight;
}

TerminalLook LookOf(ColourKind kind, std::uint8_t attribute) {
  const int foreground = attribute & 0x0F;
  const int background = attribute >> 4 & 0x0F;
  TerminalLook look;
  switch (kind) {
    case ColourKind::kMonochrome:
      // White on black, or black on white for any background: a glyph shows either way.
      look.reverse = background != 0;
      look.bold = (foreground & 8) != 0;
      return look;
    case ColourKind::kSixteen:
      look.foreground = kAnsiOfDos[foreground & 7] + (foreground & 8);
      look.background = kAnsiOfDos[background & 7] + (background & 8);
      return look;
    case ColourKind::kDirect:
      look.foreground = static_cast<int>(DosRgb(foreground));
      look.background = static_cast<int>(DosRgb(background));
      return look;
    case ColourKind::kEight: break;
  }
  // Eight colours: the background loses its bright half, the foreground keeps it by
  // bold. A foreground that then falls on the background's colour takes the nearest
  // one that shows apart from it (dark grey on black stays dark grey by bold; black
  // on dark grey becomes dark grey on black).
  look.background = kAnsiOfDos[background & 7];
  look = EightColourForeground(foreground, look);
  if (foreground == background) return look;
  const std::uint32_t shownBackground = ShownBackground(kind, look);
  if (ShownForeground(kind, look) != shownBackground) return look;
  long best = -1;
  TerminalLook chosen = look;
  for (int candidate = 0; candidate < 16; ++candidate) {
    const TerminalLook tried = EightColourForeground(candidate, look);
    const std::uint32_t shown = ShownForeground(kind, tried);
    if (shown == shownBackground) continue;
    // Of two as near, the same colour in its other brightness keeps the hue.
    const long distance = 2 * Distance(shown, DosRgb(foreground)) - ((candidate & 7) == (foreground & 7) ? 1 : 0);
    if (best < 0 || distance < best) {
      best = distance;
      chosen = tried;
    }
  }
  return chosen;
}

std::uint32_t ShownForeground(ColourKind kind, const TerminalLook& look) {
  switch (kind) {
    case ColourKind::kMonochrome: {
      const std::uint32_t white = look.bold ? 0xFFFFFF : 0xAAAAAA;
      return look.reverse ? 0x000000 : white;
    }
    case ColourKind::kEight: return DosRgb(kDosOfAnsi[look.foreground & 7] | (look.bold ? 8 : 0));
    case ColourKind::kSixteen: return DosRgb(kDosOfAnsi[look.foreground & 7] | (look.foreground & 8));
    case ColourKind::kDirect: return static_cast<std::uint32_t>(look.foreground);
  }
  return 0;
}

std::uint32_t ShownBackground(ColourKind kind, const TerminalLook& look) {
  switch (kind) {
    case ColourKind::kMonochrome: return look.reverse ? (look.bold ? 0xFFFFFF : 0xAAAAAA) : 0x000000;
    case ColourKind::kEight: return DosRgb(kDosOfAnsi[look.background & 7]);
    case ColourKind::kSixteen: return DosRgb(kDosOfAnsi[look.background & 7] | (look.background & 8));
    case ColourKind::kDirect: return static_cast<std::uint32_t>(look.background);
  }
  return 0;
}

}  // namespace kv::terminal
