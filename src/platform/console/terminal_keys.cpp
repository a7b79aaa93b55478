// Translates what ncurses reads from the terminal into the console's input events, with no state
// kept between calls. Key codes, typed characters and a character after Esc become key events
// holding either one character or an extended scan code; mouse reports become events with a cell.
// Input that has no counterpart comes back as a default-constructed event. The matcher for
// terminal answers makes no event: it judges the characters gathered after an Esc so far, and its
// verdict says whether to read on, drop them or decode them as keys.
#define NCURSES_WIDECHAR 1
// Both macros take effect only if defined before curses.h is included; this one keeps curses
// functions from being defined as macros that would clash with ordinary names.
#define NCURSES_NOMACROS 1
#include "platform/console/terminal_keys.h"

#include <curses.h>

#include <string>

#include "platform/console/key_codes.h"
#include "platform/console/text_screen.h"
#include "platform/cp437.h"

namespace kv::terminal {

namespace {

InputEvent Key(std::string key) {
  InputEvent event;
  event.kind = InputEvent::Kind::kKey;
  event.key = std::move(key);
  return event;
}

InputEvent ExtendedKey(int scanCode) { return Key(key::Extended(scanCode)); }

InputEvent Mouse(InputEvent::Kind kind, int row, int col) {
  InputEvent event;
  event.kind = kind;
  event.row = row;
  event.col = col;
  return event;
}

// Function keys as terminals number them: F13.. with Shift, F25.. with Ctrl, F49..
// with Alt; DOS gives these the scan codes 84.., 94.. and 104...
InputEvent FunctionKey(int n) {
  if (n >= 1 && n <= 10) return ExtendedKey(key::kF1 + n - 1);
  if (n == 11) return ExtendedKey(key::kF11);
  if (n == 12) return ExtendedKey(key::kF12);
  // Shift+F3 arrives as 15 and gives 84 + 15 - 13 = 86. Numbers between the ranges, such as 23 and
  // 24, fall through to the empty event.
  if (n >= 13 && n <= 22) return ExtendedKey(84 + n - 13);
  if (n >= 25 && n <= 34) return ExtendedKey(94 + n - 25);
  if (n >= 49 && n <= 58) return ExtendedKey(104 + n - 49);
  return {};
}

}  // namespace

InputEvent FromCursesKey(int code) {
  if (code >= KEY_F(1) && code <= KEY_F(63)) return FunctionKey(code - KEY_F0);
  switch (code) {
    case KEY_BTAB: return ExtendedKey(key::kShiftTab);
    case KEY_DC: return ExtendedKey(key::kDel);
    case KEY_IC: return ExtendedKey(key::kIns);
    case KEY_HOME: case KEY_A1: return ExtendedKey(key::kHome);
    case KEY_END: case KEY_C1: return ExtendedKey(key::kEnd);
    case KEY_PPAGE: case KEY_A3: return ExtendedKey(key::kPgUp);
    case KEY_NPAGE: case KEY_C3: return ExtendedKey(key::kPgDn);
    case KEY_UP: return ExtendedKey(key::kUp);
    case KEY_DOWN: return ExtendedKey(key::kDown);
    case KEY_LEFT: return ExtendedKey(key::kLeft);
    case KEY_RIGHT: return ExtendedKey(key::kRight);
    case KEY_BACKSPACE: return Key(std::string(1, key::kBackspace));
    case KEY_ENTER: return Key(std::string(1, key::kEnter));
    default: return {};
  }
}

InputEvent FromCharacter(char32_t ch) {
  // Enter and Backspace are tested before the general control range, which would otherwise pass 10
  // and 127 on as different keys.
  if (ch == '\n' || ch == '\r') return Key(std::string(1, key::kEnter));
  if (ch == 127 || ch == 8) return Key(std::string(1, key::kBackspace));
  if (ch < 32) return Key(std::string(1, static_cast<char>(ch)));  // Tab, Esc, Ctrl and a letter
  const auto code = UnicodeToCp437(ch);
  if (!code) return {};
  return Key(std::string(1, static_cast<char>(*code)));
}

InputEvent FromEscapeAnd(char32_t next) {
  // Keeps the cast below from losing bits: U+0161 would shrink to 0x61 and pass for Alt+A.
  if (next >= 128) return {};
  if (const int scanCode = key::AltLetterScanCode(static_cast<char>(next))) return ExtendedKey(scanCode);
  return {};
}

ReportMatch MatchTerminalReport(std::u32string_view afterEscape) {
  if (afterEscape.empty()) return ReportMatch::kIncomplete;
  const auto between = [](char32_t ch, char32_t low, char32_t high) { return ch >= low && ch <= high; };
  if (afterEscape[0] == U'[') {
    if (afterEscape.size() < 2) return ReportMatch::kIncomplete;
    if (afterEscape[1] != U'?') return ReportMatch::kNotAReport;  // a key's own sequence
    // Parameters (0x30-0x3F), then intermediates (0x20-0x2F), then one final character.
    std::size_t at = 2;
    while (at < afterEscape.size() && between(afterEscape[at], 0x30, 0x3F)) ++at;
    while (at < afterEscape.size() && between(afterEscape[at], 0x20, 0x2F)) ++at;
    // Everything so far fits but the final character is still to come: "[?64;4" ends here, and a
    // following "c" completes it.
    if (at == afterEscape.size()) {
      return afterEscape.size() >= kMaxReportLength ? ReportMatch::kComplete : ReportMatch::kIncomplete;
    }
    if (between(afterEscape[at], 0x40, 0x7E) && at + 1 == afterEscape.size()) return ReportMatch::kComplete;
    return ReportMatch::kNotAReport;
  }
  if (afterEscape[0] == U'_') {
    if (afterEscape.size() < 2) return ReportMatch::kIncomplete;
    if (afterEscape[1] != U'G') return ReportMatch::kNotAReport;
    // The string runs to the string terminator Esc \.
    const std::size_t end = afterEscape.find(U'\x1b');
    if (end == std::u32string_view::npos) {
      return afterEscape.size() >= kMaxReportLength ? ReportMatch::kComplete : ReportMatch::kIncomplete;
    }
    // A trailing Esc may be the first half of the terminator, so the next character decides.
    if (end + 1 == afterEscape.size()) return ReportMatch::kIncomplete;
    return afterEscape[end + 1] == U'\\' && end + 2 == afterEscape.size() ? ReportMatch::kComplete
                                                                         : ReportMatch::kNotAReport;
  }
  return ReportMatch::kNotAReport;
}

InputEvent FromMouse(std::uint32_t buttonState, int row, int col) {
  const bool onScreen = row >= 0 && row < TextScreen::kRows && col >= 0 && col < TextScreen::kCols;
  if (buttonState & BUTTON1_PRESSED) {
    return onScreen ? Mouse(InputEvent::Kind::kClick, row, col) : InputEvent{};
  }
  // Unlike a press, a release keeps its cell even outside the screen.
  if (buttonState & BUTTON1_RELEASED) return Mouse(InputEvent::Kind::kRelease, row, col);
  if (buttonState & BUTTON4_PRESSED) return Mouse(InputEvent::Kind::kWheelUp, row, col);
  if (buttonState & BUTTON5_PRESSED) return Mouse(InputEvent::Kind::kWheelDown, row, col);
  return {};
}

// Keep this mask in step with the bits FromMouse tests.
std::uint32_t MouseEventsWanted() {
  return BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON4_PRESSED | BUTTON5_PRESSED;
}

}  // namespace kv::terminal
