// Terminal input to DOS keys and mouse events, case by case; the tmux tests check the
// same end to end through a real terminal.
#define NCURSES_WIDECHAR 1
// Has to come before curses.h is included: it keeps ncurses from defining its functions as macros,
// whose short names (clear, move, erase) would otherwise rewrite the same words in the C++ headers
// that follow. Constants such as KEY_F and BUTTON1_PRESSED are still defined.
#define NCURSES_NOMACROS 1
#include <curses.h>

#include "platform/console/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console/key_codes.h"

#undef Lines
#undef Columns

namespace kv::terminal {
namespace {

// The count-and-character constructor gives one byte for any code, so codes above 127, such as
// 130, can be written as plain numbers in the tables.
std::string Char(int code) { return std::string(1, static_cast<char>(code)); }
// Expected values are built with key::Extended itself, so the tables check which scan code is
// chosen, not how that function lays out its string.
std::string Ext(int scanCode) { return key::Extended(scanCode); }

// "" for no key at all, otherwise the key INKEY$ would give.
std::string KeyOf(const InputEvent& event) {
  if (event.kind == InputEvent::Kind::kNone) return "";
  // EXPECT, not ASSERT, because ASSERT needs a function that returns void. An event of another
  // kind, such as a click, fails here and its key is still returned to the caller's comparison.
  EXPECT_EQ(event.kind, InputEvent::Kind::kKey);
  return event.key;
}

// ncurses numbers modified function keys in blocks of twelve: 13 on is Shift, 25 on Ctrl, 37 on
// Ctrl-Shift, 49 on Alt. KEY_F(28) is thus Ctrl-F4, and as Ctrl-F1 is 94 in DOS its code is 94 + 3
// = 97. Shift-F11, the Ctrl-Shift block's first key and F63 give no key.
TEST(TerminalKeysTest, CursesKeysBecomeTheirDosScanCodes) {
  const struct {
    const char* name;
    int code;
    std::string key;
  } cases[] = {
      {"F1", KEY_F(1), Ext(59)},
      {"F10", KEY_F(10), Ext(68)},
      {"F11", KEY_F(11), Ext(key::kF11)},
      {"F12", KEY_F(12), Ext(key::kF12)},
      {"Shift-F1", KEY_F(13), Ext(84)},
      {"Shift-F10", KEY_F(22), Ext(93)},
      {"Shift-F11", KEY_F(23), ""},
      {"Ctrl-F1", KEY_F(25), Ext(94)},
      {"Ctrl-F4", KEY_F(28), Ext(key::kCtrlF4)},
      {"Ctrl-F10", KEY_F(34), Ext(103)},
      {"Ctrl-Shift-F1", KEY_F(37), ""},
      {"Alt-F1", KEY_F(49), Ext(104)},
      {"Alt-F10", KEY_F(58), Ext(113)},
      {"F63", KEY_F(63), ""},
      {"Shift-Tab", KEY_BTAB, Ext(key::kShiftTab)},
      {"Del", KEY_DC, Ext(key::kDel)},
      {"Ins", KEY_IC, Ext(key::kIns)},
      {"Home", KEY_HOME, Ext(key::kHome)},
      {"keypad top left", KEY_A1, Ext(key::kHome)},
      {"End", KEY_END, Ext(key::kEnd)},
      {"keypad bottom left", KEY_C1, Ext(key::kEnd)},
      {"PgUp", KEY_PPAGE, Ext(key::kPgUp)},
      {"keypad top right", KEY_A3, Ext(key::kPgUp)},
      {"PgDn", KEY_NPAGE, Ext(key::kPgDn)},
      {"keypad bottom right", KEY_C3, Ext(key::kPgDn)},
      {"Up", KEY_UP, Ext(key::kUp)},
      {"Down", KEY_DOWN, Ext(key::kDown)},
      {"Left", KEY_LEFT, Ext(key::kLeft)},
      {"Right", KEY_RIGHT, Ext(key::kRight)},
      {"Backspace", KEY_BACKSPACE, Char(key::kBackspace)},
      {"keypad Enter", KEY_ENTER, Char(key::kEnter)},
      {"keypad centre", KEY_B2, ""},
      {"resize", KEY_RESIZE, ""},
      {"mouse", KEY_MOUSE, ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(KeyOf(FromCursesKey(test.code)), test.key);
  }
}

// Return and Ctrl-J both give Enter, and DEL and Ctrl-H both give Backspace, since terminals
// differ in what they send. A character outside the code page is dropped, not replaced by a
// lookalike.
TEST(TerminalKeysTest, CharactersBecomeDosKeysInCodePage437) {
  const struct {
    const char* name;
    // A whole code point, already decoded from the terminal's bytes; the expected key is the
    // single code page byte for it.
    char32_t ch;
    std::string key;
  } cases[] = {
      {"a", U'a', "a"},
      {"Z", U'Z', "Z"},
      {"blank", U' ', " "},
      {"Return", U'\r', Char(key::kEnter)},
      {"Ctrl-J", U'\n', Char(key::kEnter)},
      {"Delete (DEL)", 127, Char(key::kBackspace)},
      {"Ctrl-H", 8, Char(key::kBackspace)},
      {"Tab", U'\t', Char(key::kTab)},
      {"Esc", 27, Char(key::kEsc)},
      {"Ctrl-A", 1, Char(1)},
      {"Ctrl-C", 3, Char(3)},
      {"e acute", U'\u00e9', Char(130)},
      {"light shade", U'\u2591', Char(176)},
      {"pound", U'\u00a3', Char(156)},
      {"euro, not in the code page", U'\u20ac', ""},
      {"CJK, not in the code page", U'\u4e2d', ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(KeyOf(FromCharacter(test.ch)), test.key);
  }
}

// The scan code follows the letter's place on the keyboard, not the alphabet: Q starts its row at
// 16, so P, the tenth key, is 16 + 9 = 25. Upper and lower case give the same code.
TEST(TerminalKeysTest, EscapeAndALetterIsAltAndThatLetter) {
  const struct {
    const char* name;
    char32_t next;
    std::string key;  // "": an Esc of its own, then `next`
  } cases[] = {
      {"Alt-X", U'x', Ext(45)},
      {"Alt-Q (shifted)", U'Q', Ext(16)},
      {"Alt-A", U'a', Ext(30)},
      {"Alt-M", U'm', Ext(50)},
      {"Alt-P", U'p', Ext(25)},
      {"Esc and a digit", U'1', ""},
      {"Esc and Esc", 27, ""},
      {"Esc and Enter", U'\r', ""},
      {"Esc and e acute", U'\u00e9', ""},
      {"Esc and a wide character", 0x1F600, ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(KeyOf(FromEscapeAnd(test.next)), test.key);
  }
}

// The console reads on after an Esc while the match is incomplete and drops a
// complete report; anything else goes to the key decoding as typed.
TEST(TerminalKeysTest, TerminalReportsAreToldFromKeysBehindAnEsc) {
  using Match = ReportMatch;
  // Two shapes count as reports: "[?" with parameters up to a final c or S, and "_G" with text up
  // to Esc and a backslash. A prefix of either is incomplete. The question mark is what separates
  // the first shape from arrow and function keys.
  const struct {
    const char* name;
    // The Esc that started the sequence is already taken off, so a second Esc at the front is a
    // key and no report.
    std::u32string afterEscape;
    Match match;
  } cases[] = {
      {"nothing yet", U"", Match::kIncomplete},
      {"device attributes of a VT340", U"[?63;1;2;4;6;9;15;16;22;28c", Match::kComplete},
      {"device attributes as the issue has them", U"[?64;4c", Match::kComplete},
      {"device attributes of tmux", U"[?1;2c", Match::kComplete},
      {"device attributes without parameters", U"[?c", Match::kComplete},
      {"sixel colour registers", U"[?1;0;1024S", Match::kComplete},
      {"device attributes cut short", U"[?64;4", Match::kIncomplete},
      {"only the introducer", U"[", Match::kIncomplete},
      {"only the private marker", U"[?", Match::kIncomplete},
      {"a key's sequence (Up)", U"[A", Match::kNotAReport},
      {"a key's sequence (F5)", U"[15~", Match::kNotAReport},
      {"an SGR mouse report", U"[<0;10;5M", Match::kNotAReport},
      {"a private sequence broken by a control character", U"[?6\r", Match::kNotAReport},
      {"kitty's answer", U"_Gi=31;OK\x1b\\", Match::kComplete},
      {"kitty's refusal", U"_Gi=31;ENOTSUPPORTED:no\x1b\\", Match::kComplete},
      {"kitty's answer before its terminator", U"_Gi=31;OK", Match::kIncomplete},
      {"kitty's answer before the terminator's end", U"_Gi=31;OK\x1b", Match::kIncomplete},
      {"kitty's answer with a broken terminator", U"_Gi=31;OK\x1bx", Match::kNotAReport},
      {"Esc and underscore", U"_", Match::kIncomplete},
      {"Esc, underscore and a letter", U"_x", Match::kNotAReport},
      {"Alt-C", U"c", Match::kNotAReport},
      {"Esc and Esc", U"\x1b", Match::kNotAReport},
      {"an endless report", U"[?" + std::u32string(kMaxReportLength, U'1'), Match::kComplete},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // The endless report never gets a final letter, yet at two characters over kMaxReportLength it
    // must count as complete. Without that limit the console would go on reading and swallow the
    // keys typed after it.
    EXPECT_EQ(MatchTerminalReport(test.afterEscape), test.match);
  }
}

TEST(TerminalKeysTest, MouseReportsBecomePressReleaseAndWheel) {
  using Kind = InputEvent::Kind;
  const struct {
    const char* name;
    // The ncurses event mask. The wheel has no constants of its own here: a step up is a press of
    // button 4, a step down a press of button 5.
    std::uint32_t buttons;
    // Counted from 0, so the last cell of the 25 by 80 screen is 24, 79. A press at row 25 or
    // column 80 is dropped, but a release counts anywhere and keeps its position: a button pressed
    // on the screen may be let go beside it.
    int row, col;
    Kind kind;
  } cases[] = {
      {"left press", BUTTON1_PRESSED, 4, 9, Kind::kClick},
      {"left press in the last cell", BUTTON1_PRESSED, 24, 79, Kind::kClick},
      {"left press below the screen", BUTTON1_PRESSED, 25, 10, Kind::kNone},
      {"left press right of the screen", BUTTON1_PRESSED, 3, 80, Kind::kNone},
      {"left release", BUTTON1_RELEASED, 4, 9, Kind::kRelease},
      {"left release beside the screen", BUTTON1_RELEASED, 30, 90, Kind::kRelease},
      {"wheel up", BUTTON4_PRESSED, 2, 2, Kind::kWheelUp},
      {"wheel down", BUTTON5_PRESSED, 2, 2, Kind::kWheelDown},
      {"right press", BUTTON3_PRESSED, 2, 2, Kind::kNone},
      {"middle release", BUTTON2_RELEASED, 2, 2, Kind::kNone},
      {"a click ncurses made up", BUTTON1_CLICKED, 2, 2, Kind::kNone},
      {"motion", REPORT_MOUSE_POSITION, 2, 2, Kind::kNone},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const InputEvent event = FromMouse(test.buttons, test.row, test.col);
    EXPECT_EQ(event.kind, test.kind);
    // An event of kind kNone has no position to compare.
    if (test.kind == Kind::kNone) continue;
    EXPECT_EQ(event.row, test.row);
    EXPECT_EQ(event.col, test.col);
  }
}

// Without the release in the mask ncurses never reports it, and the forms layer would
// wait for it in vain.
TEST(TerminalKeysTest, TheMouseMaskAsksForEveryReportThatIsDecoded) {
  const long wanted = MouseEventsWanted();
  for (const long button : {BUTTON1_PRESSED, BUTTON1_RELEASED, BUTTON4_PRESSED, BUTTON5_PRESSED}) {
    // Each constant is a bit in the mask, so the test is that it survives the AND; a failure
    // prints it in hexadecimal.
    EXPECT_EQ(wanted & button, button) << std::hex << button;
  }
  // With clicks in the mask ncurses may join a press and its release into one click event, which
  // FromMouse turns into nothing, and the press would be lost.
  EXPECT_EQ(wanted & (BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED | REPORT_MOUSE_POSITION), 0);
}

}  // namespace
}  // namespace kv::terminal
