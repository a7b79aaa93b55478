// Terminal input to DOS keys and mouse events, case by case; the tmux tests check the
// same end to end through a real terminal.
#define NCURSES_WIDECHAR 1
// Both defines must come before curses.h, which reads them while it is being included. This one
// stops ncurses from defining its functions as macros as well, since short names such as move,
// clear and erase would otherwise be replaced in the C++ headers included after it.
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

// A one-byte string, which is how an ordinary key is expected to arrive. The cast lets codes above
// 127 through as code page 437 bytes, so 130 becomes the byte 0x82.
std::string Char(int code) { return std::string(1, static_cast<char>(code)); }
// Expected extended keys are built by key::Extended, so the tables name scan codes only and do not
// repeat how such a key is stored.
std::string Ext(int scanCode) { return key::Extended(scanCode); }

// "" for no key at all, otherwise the key INKEY$ would give.
std::string KeyOf(const InputEvent& event) {
  // Answering kNone before the check below lets a table write "" for input that must give no key.
  if (event.kind == InputEvent::Kind::kNone) return "";
  // EXPECT and not ASSERT, because ASSERT can only be used in a function returning void. It makes
  // a click or wheel event fail even where its key string happens to match.
  EXPECT_EQ(event.kind, InputEvent::Kind::kKey);
  return event.key;
}

// ncurses numbers function keys in blocks of twelve: Shift adds 12, Ctrl 24, Ctrl and Shift 36,
// Alt 48. DOS has blocks of ten scan codes, F1 to F10 from 59, with Shift from 84, Ctrl from 94
// and Alt from 104. So KEY_F(34) is Ctrl-F10 and gives 94 + 9 = 103, while KEY_F(23), Shift-F11,
// falls outside the DOS blocks and gives nothing. Other shifted keys lose their Shift, so
// Shift-Home is Home.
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
      {"Shift-Home", KEY_SHOME, Ext(key::kHome)},
      {"Shift-End", KEY_SEND, Ext(key::kEnd)},
      {"Shift-Left", KEY_SLEFT, Ext(key::kLeft)},
      {"Shift-Right", KEY_SRIGHT, Ext(key::kRight)},
      {"Shift-Up (scroll back)", KEY_SR, Ext(key::kUp)},
      {"Shift-Down (scroll forward)", KEY_SF, Ext(key::kDown)},
      {"Shift-Del", KEY_SDC, Ext(key::kDel)},
      {"Shift-Ins", KEY_SIC, Ext(key::kIns)},
      {"Shift-PgUp", KEY_SPREVIOUS, Ext(key::kPgUp)},
      {"Shift-PgDn", KEY_SNEXT, Ext(key::kPgDn)},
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

// Input is a Unicode code point and the result a code page 437 byte, so U+00E9 must come out as
// 130 and not as its own 233. A character the page lacks gives no key at all, not a substitute.
// Return and Ctrl-J both mean Enter, and 127 and 8 both mean Backspace, because terminals differ
// in which they send. Other control codes pass through unchanged.
TEST(TerminalKeysTest, CharactersBecomeDosKeysInCodePage437) {
  const struct {
    const char* name;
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

// The scan codes follow the keyboard's rows and not the alphabet: Q to P are 16 to 25, the row
// from A starts at 30, and X is 45. Upper and lower case give the same key. Only the letters A to
// Z pair with Esc here; e acute does not, though the code page has it.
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
  const struct {
    const char* name;
    // Everything read so far without the Esc itself. The question mark is what tells a report from
    // a key: "[" may still become either, "[?" can only go on as a report, and "[A" is already a
    // key. In the same way "_" stays open until the next character turns out to be G or something
    // else.
    std::u32string afterEscape;
    // Reaching kMaxReportLength counts as complete although no final character came. Otherwise a
    // terminal that never finishes its report would keep the console reading and swallowing keys
    // without end.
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
    EXPECT_EQ(MatchTerminalReport(test.afterEscape), test.match);
  }
}

// A press counts only inside the screen, rows 0 to 24 and columns 0 to 79, so row 25 and column 80
// are the first ones refused. A release is kept wherever it happens: a button pressed on the
// screen and let go beside it must still be seen to come up.
TEST(TerminalKeysTest, MouseReportsBecomePressReleaseAndWheel) {
  using Kind = InputEvent::Kind;
  const struct {
    const char* name;
    std::uint32_t buttons;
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
    // An event of kind kNone carries no position worth checking, so the case ends here.
    if (test.kind == Kind::kNone) continue;
    EXPECT_EQ(event.row, test.row);
    EXPECT_EQ(event.col, test.col);
  }
}

// Without the release in the mask ncurses never reports it, and the forms layer would
// wait for it in vain.
TEST(TerminalKeysTest, TheMouseMaskAsksForEveryReportThatIsDecoded) {
  const long wanted = MouseEventsWanted();
  // Each bit is tried by itself, so a failure prints in hex which report is missing from the mask.
  for (const long button : {BUTTON1_PRESSED, BUTTON1_RELEASED, BUTTON4_PRESSED, BUTTON5_PRESSED}) {
    EXPECT_EQ(wanted & button, button) << std::hex << button;
  }
  // With click events in the mask ncurses joins a quick press and release into one click, and
  // FromMouse turns BUTTON1_CLICKED into nothing, so the user's click would be lost. Motion is not
  // decoded either and would only add reports to throw away.
  EXPECT_EQ(wanted & (BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED | REPORT_MOUSE_POSITION), 0);
}

// What the console reads after an Esc that curses did not decode: every case with
// what it becomes and how many of the characters it takes (the rest come again).
TEST(TerminalKeysTest, WhatFollowsAnEscIsReadByItsGrammarAndUnknownSequencesGoWhole) {
  using Kind = EscapeRead::Kind;
  const std::string none;
  // In xterm's forms the modifier is 1 plus Shift 1, Alt 2 and Ctrl 4: "[15;2~" is Shift-F5, scan
  // code 84 + 4 = 88, and "[15;6~" is Ctrl and Shift, for which DOS has no key. A sequence broken
  // off gives up only its own part: "]0;x" before another Esc uses 4 characters, so the Up behind
  // it is still read, and "[1" before a Return uses 2, so the Enter is not lost.
  const struct {
    const char* name;
    std::u32string after;
    // True when nothing more will come, which forces a decision. "O" is incomplete while false,
    // since it may begin "OA", but with true it is Alt-O. "[" with true is dropped, as it is no
    // letter for Alt.
    bool ended;
    Kind kind;
    std::string key;  // kKey
    // Counted without the Esc, so "[1;5C" is 5. A wrong count would either lose typed characters
    // or let the tail of a sequence appear as text.
    std::size_t used;
  } cases[] = {
      // Known keys in every form terminals send them.
      {"Up, normal cursor mode", U"[A", false, Kind::kKey, Ext(key::kUp), 2},
      {"Up, application cursor mode", U"OA", false, Kind::kKey, Ext(key::kUp), 2},
      {"Home, ESC [ H", U"[H", false, Kind::kKey, Ext(key::kHome), 2},
      {"Home, ESC O H", U"OH", false, Kind::kKey, Ext(key::kHome), 2},
      {"Home, ESC [ 1 ~", U"[1~", false, Kind::kKey, Ext(key::kHome), 3},
      {"Home, ESC [ 7 ~ (rxvt)", U"[7~", false, Kind::kKey, Ext(key::kHome), 3},
      {"End, ESC [ F", U"[F", false, Kind::kKey, Ext(key::kEnd), 2},
      {"End, ESC O F", U"OF", false, Kind::kKey, Ext(key::kEnd), 2},
      {"End, ESC [ 4 ~", U"[4~", false, Kind::kKey, Ext(key::kEnd), 3},
      {"End, ESC [ 8 ~ (rxvt)", U"[8~", false, Kind::kKey, Ext(key::kEnd), 3},
      {"Ins", U"[2~", false, Kind::kKey, Ext(key::kIns), 3},
      {"Del", U"[3~", false, Kind::kKey, Ext(key::kDel), 3},
      {"PgUp", U"[5~", false, Kind::kKey, Ext(key::kPgUp), 3},
      {"PgDn", U"[6~", false, Kind::kKey, Ext(key::kPgDn), 3},
      {"Shift-Tab", U"[Z", false, Kind::kKey, Ext(key::kShiftTab), 2},
      {"F1, SS3", U"OP", false, Kind::kKey, Ext(59), 2},
      {"F4, vt220", U"[14~", false, Kind::kKey, Ext(key::kF4), 4},
      {"F5", U"[15~", false, Kind::kKey, Ext(63), 4},
      {"F12", U"[24~", false, Kind::kKey, Ext(key::kF12), 4},
      {"F1, Linux console", U"[[A", false, Kind::kKey, Ext(59), 3},
      {"F5, Linux console", U"[[E", false, Kind::kKey, Ext(63), 3},
      {"keypad Enter, SS3", U"OM", false, Kind::kKey, Char(key::kEnter), 2},
      // xterm's modifier forms: the plain key, or the shifted function key DOS has.
      {"Ctrl-Right", U"[1;5C", false, Kind::kKey, Ext(key::kRight), 5},
      {"Shift-End", U"[1;2F", false, Kind::kKey, Ext(key::kEnd), 5},
      {"Ctrl-Del", U"[3;5~", false, Kind::kKey, Ext(key::kDel), 5},
      {"Ctrl-F4", U"[1;5S", false, Kind::kKey, Ext(key::kCtrlF4), 5},
      {"Shift-F5", U"[15;2~", false, Kind::kKey, Ext(88), 6},
      {"Ctrl-Shift-F5, no DOS key", U"[15;6~", false, Kind::kDropped, none, 6},
      {"rxvt's Ctrl-Home", U"[7^", false, Kind::kKey, Ext(key::kHome), 3},
      // Unknown sequences: dropped whole, whatever their length.
      {"ESC [ 99 ~", U"[99~", false, Kind::kDropped, none, 4},
      {"xterm's modifyOtherKeys Ctrl-Enter", U"[27;5;13~", false, Kind::kDropped, none, 9},
      {"a cursor key with a count", U"[2C", false, Kind::kDropped, none, 3},
      {"a private sequence", U"[?1;2c", false, Kind::kDropped, none, 6},
      {"intermediates", U"[1 q", false, Kind::kDropped, none, 4},
      {"an old xterm's Ctrl-End, ESC O 5 F", U"O5F", false, Kind::kDropped, none, 3},
      {"SS3 and an unknown final", U"Ox", false, Kind::kDropped, none, 2},
      {"OSC ended by ST", U"]0;title\x1b\\", false, Kind::kDropped, none, 10},
      {"OSC ended by BEL", U"]11;rgb:0/0/0\a", false, Kind::kDropped, none, 14},
      {"DCS ended by ST", U"P1$r0m\x1b\\", false, Kind::kDropped, none, 8},
      {"APC ended by ST", U"_Gi=31;OK\x1b\\", false, Kind::kDropped, none, 11},
      {"DCS never ended, nothing more came", U"Pabc", true, Kind::kDropped, none, 4},
      {"DCS never ended, at its bound", U"P" + std::u32string(kMaxEscapeString, U'x'), false, Kind::kDropped, none,
       kMaxEscapeString + 1},
      {"CSI never ended, at its bound", U"[" + std::u32string(kMaxEscapeString, U'1'), false, Kind::kDropped, none,
       kMaxEscapeString + 1},
      {"a string broken off by another Esc", U"]0;x\x1b[A", false, Kind::kDropped, none, 4},
      {"a character set designation, ESC ( B", U"(B", false, Kind::kDropped, none, 2},
      {"CSI cut short by a control character: it comes again", U"[1\r", false, Kind::kDropped, none, 2},
      // Escape itself, and Alt and a letter.
      {"a lone Esc", U"", true, Kind::kKey, Char(key::kEsc), 0},
      {"Esc Esc: Escape, the second comes again", U"\x1b", false, Kind::kKey, Char(key::kEsc), 0},
      {"Esc and Enter", U"\r", false, Kind::kKey, Char(key::kEsc), 0},
      {"Alt-X", U"x", false, Kind::kKey, Ext(45), 1},
      {"Alt-O alone", U"O", true, Kind::kKey, Ext(24), 1},
      {"Alt-O, then a byte that is no final byte", U"O\r", false, Kind::kKey, Ext(24), 1},
      {"Alt-P alone", U"P", true, Kind::kKey, Ext(25), 1},
      {"Esc and a digit", U"1", false, Kind::kDropped, none, 1},
      {"Esc [ alone", U"[", true, Kind::kDropped, none, 1},
      // Unfinished, while more may come.
      {"nothing yet", U"", false, Kind::kIncomplete, none, 0},
      {"CSI without its final", U"[1;5", false, Kind::kIncomplete, none, 0},
      {"SS3 alone", U"O", false, Kind::kIncomplete, none, 0},
      {"an OSC on its way", U"]0;ti", false, Kind::kIncomplete, none, 0},
      {"an X10 report on its way", U"[M ", false, Kind::kIncomplete, none, 0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const EscapeRead read = ReadAfterEscape(test.after, test.ended);
    EXPECT_EQ(read.kind, test.kind);
    // The key is looked at only where one was decoded, and KeyOf also checks that the event inside
    // is a key event.
    if (test.kind == Kind::kKey) {
      EXPECT_EQ(KeyOf(read.key), test.key);
    }
    // The count matters only once the sequence is settled, so the 0 in the incomplete rows is
    // never compared.
    if (test.kind != Kind::kIncomplete) {
      EXPECT_EQ(read.used, test.used);
    }
  }
}

// X10 sends three characters after "[M": the button plus 32, then column and row plus 33, column
// first. In " *%" the button is 32 - 32 = 0, the column 42 - 33 = 9 and the row 37 - 33 = 4.
// Button 3 is a release, 64 the wheel up, and 32 marks motion. SGR writes the same cell in decimal
// counted from 1, "10;5", with a final M for a press and m for a release.
TEST(TerminalKeysTest, MouseReportsAfterAnEscAndThePastesStart) {
  using Kind = EscapeRead::Kind;
  const struct {
    const char* name;
    std::u32string after;
    Kind kind;
    // The state holds curses button bits, the same ones FromMouse takes, so reports decoded here
    // and by curses can share one path.
    std::uint32_t state;
    int row, col;
    std::size_t used;
  } cases[] = {
      {"X10 left press at row 4, column 9", U"[M *%", Kind::kMouse, BUTTON1_PRESSED, 4, 9, 5},
      {"X10 release", U"[M#*%", Kind::kMouse, BUTTON1_RELEASED, 4, 9, 5},
      {"X10 wheel up", U"[M`*%", Kind::kMouse, BUTTON4_PRESSED, 4, 9, 5},
      {"X10 motion: dropped", U"[M@*%", Kind::kDropped, 0, 0, 0, 5},
      {"SGR left press", U"[<0;10;5M", Kind::kMouse, BUTTON1_PRESSED, 4, 9, 9},
      {"SGR left release", U"[<0;10;5m", Kind::kMouse, BUTTON1_RELEASED, 4, 9, 9},
      {"SGR right press: dropped", U"[<2;10;5M", Kind::kDropped, 0, 0, 0, 9},
      {"bracketed paste's start", U"[200~", Kind::kPasteStart, 0, 0, 0, 5},
      {"bracketed paste's end on its own: dropped", U"[201~", Kind::kDropped, 0, 0, 0, 5},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // Nothing is marked as ended, so each of these must be recognised as whole from its own
    // characters, without waiting for a pause.
    const EscapeRead read = ReadAfterEscape(test.after, false);
    EXPECT_EQ(read.kind, test.kind);
    EXPECT_EQ(read.used, test.used);
    // The position and button are set out in the table for mouse reports only; a dropped sequence
    // or a paste's start has none.
    if (test.kind != Kind::kMouse) continue;
    EXPECT_EQ(read.mouseState, test.state);
    EXPECT_EQ(read.row, test.row);
    EXPECT_EQ(read.col, test.col);
  }
}

// The end marker is looked for one character at a time, so a partial match must be given back when
// it fails: in "A", Esc, "[2B" the first three characters after the A fit the marker, then B does
// not, and only the Esc is left out of the text. The overlong paste keeps its first kMaxPasteText
// characters, but the reader must go on looking for the end, or the rest would arrive as typed
// keys.
TEST(TerminalKeysTest, APasteKeepsItsTextAndDropsItsControlCharacters) {
  const struct {
    const char* name;
    std::u32string bytes;  // after the start, its end included
    std::string text;      // CP437
  } cases[] = {
      {"a path", U"C:\\KV2\x1b[201~", "C:\\KV2"},
      {"a line end and a tab", U"C:\\K\r\nV\t2\x1b[201~", "C:\\KV2"},
      {"an Esc that is no end", U"A\x1b[2B\x1b[201~", "A[2B"},
      {"what the code page has", U"\u00e9\u2591\u20ac\x1b[201~", "\x82\xB0"},
      {"an empty paste", U"\x1b[201~", ""},
      {"a text longer than it keeps", std::u32string(kMaxPasteText + 10, U'a') + U"\x1b[201~",
       std::string(kMaxPasteText, 'a')},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // A new reader for each case, because it carries both the text and a half-matched end marker
    // from one Feed to the next.
    PasteReader paste;
    // Stays 0 if Feed never reports the end. No case can pass that way, since each has at least
    // the six characters of the end marker.
    std::size_t endedAt = 0;
    for (std::size_t i = 0; i < test.bytes.size(); ++i) {
      // Feed answers true on the marker's last character. Stopping at the first true makes an end
      // seen too early show up as a count smaller than the input.
      if (paste.Feed(test.bytes[i])) {
        endedAt = i + 1;
        break;
      }
    }
    EXPECT_EQ(endedAt, test.bytes.size()) << "the end was not seen where it is";
    EXPECT_EQ(paste.Text(), test.text);
  }
}

// The setting must be a whole number with nothing behind it, so "10ms" is refused and not read as
// 10. Negative and overflowing values also fall back to 25 and are not clamped, while 0 is valid
// and means no wait.
TEST(TerminalKeysTest, TheWaitForALoneEscIsEscdelayAsCursesReadsItOr25Milliseconds) {
  const struct {
    const char* setting;  // nullptr: unset
    int ms;
  } cases[] = {{nullptr, 25}, {"", 25}, {"100", 100}, {"0", 0}, {"10ms", 25}, {"-5", 25}, {"99999999999", 25}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.setting ? test.setting : "unset");
    // The unset case passes a null pointer straight in, just as getenv returns one for a variable
    // that does not exist.
    EXPECT_EQ(EscapeWaitMs(test.setting), test.ms);
  }
}

// The digit at the end is xterm's modifier number, 2 for Shift up to 8 for Shift, Alt and Ctrl
// together, and it is dropped: "kRIT5" is plain Right. A name without the digit, or with 9, is not
// a modified key and gives nothing.
TEST(TerminalKeysTest, ModifiedKeysADescriptionNamesAreThePlainKeys) {
  const struct {
    const char* name;
    std::string key;
  } cases[] = {
      {"kRIT5", Ext(key::kRight)}, {"kLFT3", Ext(key::kLeft)}, {"kUP2", Ext(key::kUp)}, {"kDN8", Ext(key::kDown)},
      {"kHOM5", Ext(key::kHome)},  {"kEND2", Ext(key::kEnd)},  {"kDC5", Ext(key::kDel)}, {"kIC3", Ext(key::kIns)},
      {"kNXT5", Ext(key::kPgDn)},  {"kPRV5", Ext(key::kPgUp)}, {"kRIT9", ""},          {"kRIT", ""},
      {"kcbt2", Ext(key::kShiftTab)}, {"kxIN", ""},            {"", ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(KeyOf(FromModifiedKeyName(test.name)), test.key);
  }
}

// Every variant registered with curses decodes, read by the grammar, to the same key
// as its curses code: the two ways in can never disagree.
TEST(TerminalKeysTest, EveryRegisteredVariantMeansWhatTheGrammarReadsInIt) {
  // Walks the real table, so a variant added to KeyVariants is checked without a change here.
  for (const KeyVariant& variant : KeyVariants()) {
    const std::string sequence = variant.sequence;
    // The Esc is left out of the trace, as printing it would make the terminal showing the test's
    // output act on the sequence.
    SCOPED_TRACE(sequence.substr(1));
    // Stops the test on failure, because the first character is cut off below and must be the Esc
    // for the rest to mean anything.
    ASSERT_EQ(sequence[0], '\x1b');
    // Each char is widened to a char32_t by itself, which is right as long as the sequences are
    // plain ASCII.
    const std::u32string after(sequence.begin() + 1, sequence.end());
    const EscapeRead read = ReadAfterEscape(after, false);
    ASSERT_EQ(read.kind, EscapeRead::Kind::kKey);
    // The whole sequence must be used up, or its last characters would come again as typed text.
    EXPECT_EQ(read.used, after.size());
    EXPECT_EQ(KeyOf(read.key), KeyOf(FromCursesKey(variant.cursesKey)));
    // Without this a variant that means no key on either side would pass, as two empty strings are
    // equal.
    EXPECT_NE(KeyOf(read.key), "");
  }
}

}  // namespace
}  // namespace kv::terminal
