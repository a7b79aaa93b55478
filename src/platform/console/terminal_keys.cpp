#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include "platform/console/terminal_keys.h"

#include <curses.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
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

bool Between(char32_t ch, char32_t low, char32_t high) { return ch >= low && ch <= high; }
bool IsParameter(char32_t ch) { return Between(ch, 0x30, 0x3F); }
bool IsIntermediate(char32_t ch) { return Between(ch, 0x20, 0x2F); }
bool IsFinal(char32_t ch) { return Between(ch, 0x40, 0x7E); }

EscapeRead Incomplete() { return {}; }
EscapeRead Dropped(std::size_t used) {
  EscapeRead read;
  read.kind = EscapeRead::Kind::kDropped;
  read.used = used;
  return read;
}
EscapeRead KeyRead(InputEvent key, std::size_t used) {
  if (key.kind == InputEvent::Kind::kNone) return Dropped(used);
  EscapeRead read;
  read.kind = EscapeRead::Kind::kKey;
  read.key = std::move(key);
  read.used = used;
  return read;
}
EscapeRead MouseRead(std::uint32_t buttons, int row, int col, std::size_t used) {
  if (buttons == 0) return Dropped(used);
  EscapeRead read;
  read.kind = EscapeRead::Kind::kMouse;
  read.mouseState = buttons;
  read.row = row;
  read.col = col;
  read.used = used;
  return read;
}

// The parameters of a CSI split at ";": empty ones are 0, large ones stop growing.
// Another byte than a digit (a private marker), or more than three numbers, makes the
// list unusable: no key of ours has such parameters.
struct Parameters {
  bool usable = true;
  std::size_t count = 1;
  int values[3] = {0, 0, 0};
  std::size_t size() const { return count; }
  int operator[](std::size_t i) const { return values[i]; }
};

Parameters Numbers(std::u32string_view parameters) {
  Parameters numbers;
  for (const char32_t ch : parameters) {
    if (ch == U';') {
      if (numbers.count == 3) {
        numbers.usable = false;
        return numbers;
      }
      ++numbers.count;
    } else if (Between(ch, U'0', U'9')) {
      int& n = numbers.values[numbers.count - 1];
      n = n > 100000 ? n : n * 10 + static_cast<int>(ch - U'0');
    } else {
      numbers.usable = false;
      return numbers;
    }
  }
  return numbers;
}

// xterm's modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4). Terminals number the
// function keys with Shift from 13, with Ctrl from 25 and with Alt from 49; other
// combinations have no DOS key.
int ModifiedFunctionKey(int n, int modifier) {
  switch (modifier) {
    case 0: case 1: return n;
    case 2: return n + 12;
    case 5: return n + 24;
    case 3: return n + 48;
    default: return 0;
  }
}

InputEvent CursesKey(int code) { return FromCursesKey(code); }

// The keys of the CSI number ~ family (vt220, xterm, rxvt, the Linux console).
InputEvent TildeKey(int n, int modifier) {
  int function = 0;
  switch (n) {
    case 1: case 7: return CursesKey(KEY_HOME);
    case 2: return CursesKey(KEY_IC);
    case 3: return CursesKey(KEY_DC);
    case 4: case 8: return CursesKey(KEY_END);
    case 5: return CursesKey(KEY_PPAGE);
    case 6: return CursesKey(KEY_NPAGE);
    case 11: case 12: case 13: case 14: case 15: function = n - 10; break;
    case 17: case 18: case 19: case 20: case 21: function = n - 11; break;
    case 23: case 24: function = n - 12; break;
    default: return {};
  }
  const int numbered = ModifiedFunctionKey(function, modifier);
  return numbered ? FunctionKey(numbered) : InputEvent{};
}

// The cursor keys and F1 to F4 by their final byte, as CSI and SS3 end them.
InputEvent FinalKey(char32_t final, int modifier) {
  switch (final) {
    case U'A': return CursesKey(KEY_UP);
    case U'B': return CursesKey(KEY_DOWN);
    case U'C': return CursesKey(KEY_RIGHT);
    case U'D': return CursesKey(KEY_LEFT);
    case U'H': return CursesKey(KEY_HOME);
    case U'F': return CursesKey(KEY_END);
    case U'P': case U'Q': case U'R': case U'S': {
      const int numbered = ModifiedFunctionKey(static_cast<int>(final - U'P') + 1, modifier);
      return numbered ? FunctionKey(numbered) : InputEvent{};
    }
    default: return {};
  }
}

// An X10 button byte (already less 32) or an SGR one, in ncurses' button bits: the
// left button, its release and the wheel; motion and other buttons are none.
std::uint32_t MouseButtons(int code, bool released) {
  if (code & 32) return 0;  // motion
  if (code & 64) {
    if ((code & 3) == 0) return BUTTON4_PRESSED;
    if ((code & 3) == 1) return BUTTON5_PRESSED;
    return 0;
  }
  if ((code & 3) == 3) return BUTTON1_RELEASED;  // X10 names no button on release
  if ((code & 3) != 0) return 0;
  return released ? BUTTON1_RELEASED : BUTTON1_PRESSED;
}

EscapeRead ReadCsi(std::u32string_view after, bool ended) {
  // after[0] is '['.
  if (after.size() < 2) return ended ? Dropped(after.size()) : Incomplete();
  if (after[1] == U'[') {  // the Linux console's F1 to F5
    if (after.size() < 3) return ended ? Dropped(after.size()) : Incomplete();
    if (Between(after[2], U'A', U'E')) return KeyRead(FunctionKey(static_cast<int>(after[2] - U'A') + 1), 3);
    return Dropped(IsFinal(after[2]) ? 3 : 2);
  }
  if (after[1] == U'M') {  // X10 mouse: the button, column and row, each 32 more
    if (after.size() < 5) return ended ? Dropped(after.size()) : Incomplete();
    const int code = static_cast<int>(after[2]) - 32;
    const int col = static_cast<int>(after[3]) - 33;
    const int row = static_cast<int>(after[4]) - 33;
    if (code < 0 || col < 0 || row < 0) return Dropped(5);
    return MouseRead(MouseButtons(code, false), row, col, 5);
  }
  std::size_t at = 1;
  while (at < after.size() && IsParameter(after[at])) ++at;
  const std::size_t parametersEnd = at;
  while (at < after.size() && IsIntermediate(after[at])) ++at;
  if (at == after.size()) return ended || at >= kMaxEscapeString ? Dropped(at) : Incomplete();
  // A byte that belongs to no sequence breaks this one off; it comes again itself.
  if (!IsFinal(after[at])) return Dropped(at);
  const std::size_t used = at + 1;
  const char32_t final = after[at];
  const std::u32string_view parameters = after.substr(1, parametersEnd - 1);
  if (parametersEnd != at) return Dropped(used);  // intermediates: none of ours
  if (!parameters.empty() && parameters[0] == U'<' && (final == U'M' || final == U'm')) {
    const Parameters numbers = Numbers(parameters.substr(1));
    if (!numbers.usable || numbers.size() != 3) return Dropped(used);
    return MouseRead(MouseButtons(numbers[0], final == U'm'), numbers[2] - 1, numbers[1] - 1, used);
  }
  const Parameters numbers = Numbers(parameters);
  if (!numbers.usable || numbers.size() > 2) return Dropped(used);  // private markers, reports
  const int first = numbers[0];
  const int modifier = numbers.size() == 2 ? numbers[1] : 0;
  if (final == U'~') {
    if (first == 200 && numbers.size() == 1) {
      EscapeRead read;
      read.kind = EscapeRead::Kind::kPasteStart;
      read.used = used;
      return read;
    }
    return KeyRead(TildeKey(first, modifier), used);
  }
  // rxvt's Ctrl and Ctrl-Shift forms of the same keys: the plain key.
  if (final == U'^' || final == U'@') return KeyRead(TildeKey(first, 0), used);
  if (final == U'Z') return KeyRead(parameters.empty() ? CursesKey(KEY_BTAB) : InputEvent{}, used);
  // Esc [ A and xterm's Esc [ 1 ; 5 A; a lone number there is none of a key's.
  if (numbers.size() == 1 && !parameters.empty()) return Dropped(used);
  if (numbers.size() == 2 && first != 1) return Dropped(used);
  return KeyRead(FinalKey(final, modifier), used);
}

EscapeRead ReadSs3(std::u32string_view after, bool ended) {
  // after[0] is 'O'.
  if (after.size() < 2) {
    if (!ended) return Incomplete();
    return KeyRead(FromEscapeAnd(U'O'), 1);
  }
  if (IsParameter(after[1])) {
    std::size_t at = 1;
    while (at < after.size() && IsParameter(after[at])) ++at;
    if (at == after.size()) return ended || at >= kMaxEscapeString ? Dropped(at) : Incomplete();
    return Dropped(IsFinal(after[at]) ? at + 1 : at);
  }
  if (!IsFinal(after[1])) return KeyRead(FromEscapeAnd(U'O'), 1);
  if (after[1] == U'M') return KeyRead(FromCharacter(U'\r'), 2);  // the keypad's Enter
  return KeyRead(FinalKey(after[1], 0), 2);
}

// OSC, DCS, APC, PM and SOS: strings up to the string terminator, dropped.
EscapeRead ReadString(std::u32string_view after, bool ended) {
  const bool alsoAfterBell = after[0] == U']';
  if (after.size() == 1 && ended) {
    // Esc P and Esc X alone are Alt-P and Alt-X.
    return KeyRead(FromEscapeAnd(after[0]), 1);
  }
  for (std::size_t at = 1; at < after.size(); ++at) {
    const char32_t ch = after[at];
    if (ch == 0x9C || (alsoAfterBell && ch == 0x07)) return Dropped(at + 1);
    if (ch == 0x1B) {
      if (at + 1 == after.size()) return ended ? Dropped(at + 1) : Incomplete();
      // Esc \ ends it; any other Esc breaks it off and starts a sequence of its own.
      return after[at + 1] == U'\\' ? Dropped(at + 2) : Dropped(at);
    }
  }
  return ended || after.size() >= kMaxEscapeString ? Dropped(after.size()) : Incomplete();
}

}  // namespace

EscapeRead ReadAfterEscape(std::u32string_view after, bool ended) {
  if (after.empty()) {
    if (!ended) return Incomplete();
    return KeyRead(FromCharacter(0x1B), 0);
  }
  const char32_t first = after[0];
  switch (first) {
    case U'[': return ReadCsi(after, ended);
    case U'O': return ReadSs3(after, ended);
    case U']': case U'P': case U'_': case U'^': case U'X': return ReadString(after, ended);
    default: break;
  }
  if (IsIntermediate(first)) {
    // nF: intermediates, then one final byte (Esc ( B, Esc # 8).
    std::size_t at = 1;
    while (at < after.size() && IsIntermediate(after[at])) ++at;
    if (at == after.size()) return ended || at >= kMaxEscapeString ? Dropped(at) : Incomplete();
    return Dropped(Between(after[at], 0x30, 0x7E) ? at + 1 : at);
  }
  if (first < 0x20 || first == 0x7F || first >= 0x80) return KeyRead(FromCharacter(0x1B), 0);
  // Esc and a printable character: Alt and a letter; other such pairs are no DOS key.
  return KeyRead(FromEscapeAnd(first), 1);
}

bool PasteReader::Feed(char32_t ch) {
  static constexpr std::u32string_view kEnd = U"\x1b[201~";
  if (!tail_.empty() || ch == 0x1B) {
    tail_ += ch;
    if (tail_ == kEnd) {
      tail_.clear();
      return true;
    }
    if (kEnd.substr(0, tail_.size()) == tail_) return false;
    // Not the end after all: an Esc is a control character, the rest is text.
    const std::u32string held = tail_.substr(1);
    tail_.clear();
    for (const char32_t next : held) {
      if (Feed(next)) return true;
    }
    return false;
  }
  if (ch < 0x20 || ch == 0x7F || text_.size() >= kMaxPasteText) return false;
  if (const auto code = UnicodeToCp437(ch); code && *code >= 0x20) text_ += static_cast<char>(*code);
  return false;
}

InputEvent PasteEvent(std::string cp437) {
  InputEvent event;
  event.kind = InputEvent::Kind::kPaste;
  event.key = std::move(cp437);
  return event;
}

std::span<const KeyVariant> KeyVariants() {
  static const KeyVariant variants[] = {
      // The cursor keys in normal (CSI) and application (SS3) cursor mode.
      {"\x1b[A", KEY_UP},      {"\x1b[B", KEY_DOWN},    {"\x1b[C", KEY_RIGHT},   {"\x1b[D", KEY_LEFT},
      {"\x1bOA", KEY_UP},      {"\x1bOB", KEY_DOWN},    {"\x1bOC", KEY_RIGHT},   {"\x1bOD", KEY_LEFT},
      // Home and End as xterm, vt220, rxvt, the Linux console and PuTTY send them.
      {"\x1b[H", KEY_HOME},    {"\x1bOH", KEY_HOME},    {"\x1b[1~", KEY_HOME},   {"\x1b[7~", KEY_HOME},
      {"\x1b[F", KEY_END},     {"\x1bOF", KEY_END},     {"\x1b[4~", KEY_END},    {"\x1b[8~", KEY_END},
      {"\x1b[2~", KEY_IC},     {"\x1b[3~", KEY_DC},     {"\x1b[5~", KEY_PPAGE},  {"\x1b[6~", KEY_NPAGE},
      {"\x1b[Z", KEY_BTAB},
      // F1 to F4 in SS3 (xterm), vt220/rxvt and Linux console forms.
      {"\x1bOP", KEY_F(1)},    {"\x1bOQ", KEY_F(2)},    {"\x1bOR", KEY_F(3)},    {"\x1bOS", KEY_F(4)},
      {"\x1b[11~", KEY_F(1)},  {"\x1b[12~", KEY_F(2)},  {"\x1b[13~", KEY_F(3)},  {"\x1b[14~", KEY_F(4)},
      {"\x1b[[A", KEY_F(1)},   {"\x1b[[B", KEY_F(2)},   {"\x1b[[C", KEY_F(3)},   {"\x1b[[D", KEY_F(4)},
      {"\x1b[[E", KEY_F(5)},   {"\x1b[15~", KEY_F(5)},  {"\x1b[17~", KEY_F(6)},  {"\x1b[18~", KEY_F(7)},
      {"\x1b[19~", KEY_F(8)},  {"\x1b[20~", KEY_F(9)},  {"\x1b[21~", KEY_F(10)}, {"\x1b[23~", KEY_F(11)},
      {"\x1b[24~", KEY_F(12)},
  };
  return variants;
}

InputEvent FromModifiedKeyName(std::string_view name) {
  // "kRIT5": a key's name, then xterm's modifier number 2 to 8; "kcbt2", a second
  // Shift-Tab (the Linux console's).
  struct Named {
    std::string_view name;
    int key;
  };
  static constexpr Named kNamed[] = {{"kUP", KEY_UP},    {"kDN", KEY_DOWN}, {"kRIT", KEY_RIGHT}, {"kLFT", KEY_LEFT},
                                     {"kHOM", KEY_HOME}, {"kEND", KEY_END}, {"kIC", KEY_IC},     {"kDC", KEY_DC},
                                     {"kNXT", KEY_NPAGE}, {"kPRV", KEY_PPAGE}, {"kcbt", KEY_BTAB}};
  if (name.size() < 2) return {};
  const char modifier = name.back();
  if (modifier < '2' || modifier > '8') return {};
  const std::string_view stem = name.substr(0, name.size() - 1);
  for (const Named& named : kNamed) {
    if (named.name == stem) return FromCursesKey(named.key);
  }
  return {};
}

int EscapeWaitMs(const char* escDelay) {
  constexpr int kDefault = 25;
  if (escDelay == nullptr || *escDelay == '\0') return kDefault;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(escDelay, &end, 10);
  if (*end != '\0' || errno != 0 || value < 0 || value > INT_MAX / 1000) return kDefault;
  return static_cast<int>(value);
}

InputEvent FromCursesKey(int code) {
  if (code >= KEY_F(1) && code <= KEY_F(63)) return FunctionKey(code - KEY_F0);
  switch (code) {
    // The shifted editing and cursor keys a description names (xterm's Shift-Home is
    // kHOM) are the plain keys, as xterm's other modifier forms are.
    case KEY_BTAB: return ExtendedKey(key::kShiftTab);
    case KEY_DC: case KEY_SDC: return ExtendedKey(key::kDel);
    case KEY_IC: case KEY_SIC: return ExtendedKey(key::kIns);
    case KEY_HOME: case KEY_A1: case KEY_SHOME: return ExtendedKey(key::kHome);
    case KEY_END: case KEY_C1: case KEY_SEND: return ExtendedKey(key::kEnd);
    case KEY_PPAGE: case KEY_A3: case KEY_SPREVIOUS: return ExtendedKey(key::kPgUp);
    case KEY_NPAGE: case KEY_C3: case KEY_SNEXT: return ExtendedKey(key::kPgDn);
    case KEY_UP: case KEY_SR: return ExtendedKey(key::kUp);
    case KEY_DOWN: case KEY_SF: return ExtendedKey(key::kDown);
    case KEY_LEFT: case KEY_SLEFT: return ExtendedKey(key::kLeft);
    case KEY_RIGHT: case KEY_SRIGHT: return ExtendedKey(key::kRight);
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
