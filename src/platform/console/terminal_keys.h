#pragma once
// What the keys and mouse reports of a terminal mean to a DOS program: ncurses reads
// the terminal and decodes what terminfo knows; these turn its codes into the keys
// INKEY$ gives (key_codes.h) and the console's mouse events. Nothing here touches the
// terminal, so every case can be tried in a table.
#include <cstddef>
#include <cstdint>
#include <string>
#include <span>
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

// --- What follows an Esc ------------------------------------------------------------
// ncurses decodes the sequences its key table holds (the terminal's description and
// the variants registered from KeyVariants below); any other sequence reaches us as
// an Esc and the rest of its bytes. Those are read here by the grammar of ECMA-48, so
// that a sequence the program does not know is dropped whole, never read as Escape
// and typed text:
// - CSI, Esc [, then parameter bytes (0x30-0x3F), intermediate bytes (0x20-0x2F) and
//   one final byte (0x40-0x7E): the cursor and editing keys, the function keys and
//   xterm's modifier forms of them (Esc [ 1 ; 5 C is Right, Esc [ 15 ; 5 ~ Ctrl-F5,
//   as terminals number them), Shift-Tab, bracketed paste's start, and the mouse
//   reports of X10 (Esc [ M and three raw bytes) and SGR (Esc [ < b ; x ; y M or m);
// - the Linux console's F1 to F5, Esc [ [ A to E;
// - SS3, Esc O and its final byte (application cursor mode, F1 to F4); with
//   parameters in between (Esc O 5 F, an old xterm's Ctrl-End) it is dropped, and
//   Esc O followed by a byte that is no final byte stays Alt-O;
// - OSC, DCS, APC, PM and SOS (Esc ] P _ ^ X) strings up to their terminator (Esc \,
//   or BEL after OSC), dropped; one that never ends is dropped after kMaxEscapeString
//   characters, or when no more come;
// - Esc and a letter is Alt and the letter (Esc P and Esc X alone, too);
// - Esc and an intermediate byte starts an escape sequence of ECMA-48's own, dropped;
// - Esc followed by nothing within the wait is the Escape key; Esc followed by a
//   control character or an Esc is the Escape key and that character comes again.
// `ended` says that no more characters followed within the wait (or a key ncurses
// decoded came next): an unfinished sequence is then over.
struct EscapeRead {
  enum class Kind { kIncomplete, kKey, kMouse, kPasteStart, kDropped };
  Kind kind = Kind::kIncomplete;
  InputEvent key;             // kKey: the key (Escape for a lone Esc)
  std::uint32_t mouseState = 0;  // kMouse: ncurses' button bits, as FromMouse takes them
  int row = 0, col = 0;       // kMouse: the terminal cell, from 0
  std::size_t used = 0;       // characters of `afterEscape` it took; the rest come again
};
inline constexpr std::size_t kMaxEscapeString = 4096;
EscapeRead ReadAfterEscape(std::u32string_view afterEscape, bool ended);

// Bracketed paste: after Esc [ 200 ~, the text up to Esc [ 201 ~. `Feed` takes each
// character as it comes and says true once the end has come. The text keeps what can
// be typed (CP437 characters from the blank up), at most kMaxPasteText of them; line
// ends, tabs and other control characters are dropped, so a paste never presses a key.
class PasteReader {
 public:
  bool Feed(char32_t ch);
  const std::string& Text() const { return text_; }

 private:
  std::u32string tail_;  // an Esc and what followed it, while it may be the end
  std::string text_;
};
inline constexpr std::size_t kMaxPasteText = 1024;

// Where the pasted text goes: a kPaste event.
InputEvent PasteEvent(std::string cp437);

// --- Key variants ------------------------------------------------------------------
// The sequences common terminal types send for the keys the forms layer uses, in
// normal and in application cursor mode, with the ncurses key code each stands for.
// The console registers each with ncurses (define_key) beside what the terminal's
// description lists, so that a terminal whose description differs from the terminal
// (TERM=screen in an xterm, TERM=vt100 in a PuTTY) still gives the keys.
struct KeyVariant {
  const char* sequence;
  int cursesKey;
};
std::span<const KeyVariant> KeyVariants();

// ncurses' names of xterm's modified cursor keys, which a description such as
// xterm-256color lists (kRIT5 is Ctrl-Right), and of a second Shift-Tab (linux's
// kcbt2): the plain key, or kNone for any other name. `name` is keyname()'s answer for a code beyond the standard keys.
InputEvent FromModifiedKeyName(std::string_view name);

// The wait for the rest of a sequence after an Esc, in milliseconds: the ESCDELAY
// setting (`escDelay`, nullptr when unset) as ncurses reads it, a whole number of
// milliseconds, else 25.
int EscapeWaitMs(const char* escDelay);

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
