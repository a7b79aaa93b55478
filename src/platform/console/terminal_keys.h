#pragma once
// What the keys and mouse reports of a terminal mean to a DOS program: ncurses reads
// the terminal and decodes what terminfo knows; these turn its codes into the keys
// INKEY$ gives (key_codes.h) and the console's mouse events. Nothing here touches the
// terminal, so every case can be tried in a table.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/console.h"

namespace kv::terminal {

// A key ncurses decoded (get_wch said KEY_CODE_YES): the function keys, with Shift,
// Ctrl or Alt as terminals number them (F13.., F25.., F49..), the cursor block, the
// keypad's corners, Backspace and Enter. kNone for a code no DOS key matches.
InputEvent FromCursesKey(int code);

// A character typed (get_wch said OK): Enter and Backspace in their DOS codes, other
// control characters (Tab, Esc, Ctrl and a letter) as they are, anything else as its
// CP437 character; kNone for a character a DOS keyboard could not type.
InputEvent FromCharacter(char32_t ch);

// Alt and a letter arrive as Esc and the letter: the Alt key that Esc followed at once
// by `next` makes, or kNone when the two are an Esc and a key of their own.
InputEvent FromEscapeAnd(char32_t next);

// What the characters that followed an Esc are, as far as they go: the console asks
// the terminal about itself at start (terminal_query.h), and an answer that comes
// after its wait has ended arrives among the keys. Such answers are dropped whole,
// never read as Esc and keys:
// - the device attributes and every other DEC private report, Esc [ ? then
//   parameters and one final character (Esc [ ? 64 ; 4 c), which no key sends;
// - the kitty graphics answer, Esc _ G ... Esc \ (the Alt key of "_" is none of DOS's).
// kIncomplete while `afterEscape` may still become one (read on, with a short wait);
// kNotAReport as soon as it cannot, so that the characters go to the key decoding.
// A report still unfinished after kMaxReportLength characters is dropped as it is.
enum class ReportMatch { kNotAReport, kIncomplete, kComplete };
inline constexpr std::size_t kMaxReportLength = 256;
ReportMatch MatchTerminalReport(std::u32string_view afterEscape);

// A mouse report (getmouse): `buttonState` is its ncurses button state, `row` and `col`
// the cell. The left button pressed on the 80 x 25 screen is kClick; released, kRelease
// wherever it is let go (beside the screen that is over no control, so a press taken
// back by sliding off ends there); wheel steps are kWheelUp and kWheelDown. kNone for
// anything else, and for a press beside the screen.
InputEvent FromMouse(std::uint32_t buttonState, int row, int col);

// The ncurses buttons the console asks to hear about, so that every report FromMouse
// decodes arrives: left press and release, and the wheel.
std::uint32_t MouseEventsWanted();

}  // namespace kv::terminal
