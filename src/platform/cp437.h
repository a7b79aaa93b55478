#pragma once
// Code page 437, the character set of every text the program shows or stores.
// Strings inside the program are CP437 bytes; the host sees UTF-8.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// The Unicode character that CP437 code `code` shows on a PC screen. Codes 1 to 31
// and 127 are the screen glyphs (smileys, arrows, house), not control characters;
// code 0 shows as a blank.
char32_t Cp437ToUnicode(std::uint8_t code);

// The CP437 code of a Unicode character, or nothing when CP437 has no such character.
std::optional<std::uint8_t> UnicodeToCp437(char32_t ch);

// CP437 bytes as UTF-8 text.
std::string Cp437ToUtf8(std::string_view cp437);

// CP437 bytes as UTF-8, every code as the glyph a PC screen shows for it, control
// codes included (the screen's cells, where 16 is a pointer and not a control).
std::string Cp437GlyphsToUtf8(std::string_view cp437);

// UTF-8 text with each control character (0x00 to 0x1F, 0x7F) as the glyph a PC
// screen shows for it, the rest as it is: text from outside (a path, a file's line)
// that goes to a terminal can then never reach it as an escape or a control.
std::string ControlsAsGlyphs(std::string_view utf8);

// UTF-8 text as CP437 bytes; nothing when the text is not valid UTF-8 or holds a
// character outside CP437.
std::optional<std::string> Utf8ToCp437(std::string_view utf8);

}  // namespace kv
