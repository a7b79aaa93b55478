// kvdos screen, keys and picture: a look at the consoles through the DOS calls.
#include <cmath>
#include <cstdio>
#include <string>

#include "kvdos_commands.h"
#include "platform/console.h"
#include "platform/console/key_codes.h"
#include "platform/console/screen_calls.h"

namespace kvdos {

namespace {

using kv::InputEvent;

void At(int row, int col, const std::string& cp437) {
  kv::Locate(row, col);
  kv::PrintText(cp437, false);
}

// A frame of single lines around the inner rows top+1..bottom-1 and columns left+1..right-1.
void Frame(int top, int left, int bottom, int right, const std::string& title) {
  // The run between the corners is right - left - 1 long: columns 2 and 37 give 34 lines plus two
  // corners. `right` must be greater than `left`, or the count turns negative and converts to a
  // huge length.
  At(top, left, "\xDA" + std::string(right - left - 1, '\xC4') + "\xBF");
  for (int row = top + 1; row < bottom; ++row) {
    At(row, left, "\xB3");
    At(row, right, "\xB3");
  }
  At(bottom, left, "\xC0" + std::string(right - left - 1, '\xC4') + "\xD9");
  // Written last, over the top edge. Nothing clips the title, so it has to fit between the
  // corners.
  At(top, left + 2, " " + title + " ");
}

const char* HexDigit(int n) {
  static const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7",
                                       "8", "9", "A", "B", "C", "D", "E", "F"};
  // The mask keeps the index within 0 to 15 whatever `n` is.
  return digits[n & 15];
}

InputEvent WaitForEvent() {
  // What has been printed so far must be on the screen before the wait blocks.
  kv::RefreshScreen();
  return kv::Sys().console->Wait();
}

std::string KeyName(const std::string& key) {
  // An extended key is two bytes, a zero and then its scan code, so the length is tested along
  // with the zero.
  if (key.size() == 2 && key[0] == '\0') {
    const int code = static_cast<unsigned char>(key[1]);
    // F1 to F10 have consecutive codes, so kF1 + 2 gives "F3"; F11 and F12 lie outside that run
    // and are matched by name below.
    if (code >= kv::key::kF1 && code <= kv::key::kF10) return "F" + std::to_string(code - kv::key::kF1 + 1);
    switch (code) {
      case kv::key::kF11: return "F11";
      case kv::key::kF12: return "F12";
      case kv::key::kShiftTab: return "Shift-Tab";
      case kv::key::kHome: return "Home";
      case kv::key::kUp: return "Up";
      case kv::key::kPgUp: return "PgUp";
      case kv::key::kLeft: return "Left";
      case kv::key::kRight: return "Right";
      case kv::key::kEnd: return "End";
      case kv::key::kDown: return "Down";
      case kv::key::kPgDn: return "PgDn";
      case kv::key::kIns: return "Ins";
      case kv::key::kDel: return "Del";
      case kv::key::kCtrlF4: return "Ctrl-F4";
      default: break;
    }
    if (const char letter = kv::key::LetterOfAltScanCode(code)) return std::string("Alt-") + letter;
    return "extended";
  }
  switch (key[0]) {
    case kv::key::kEnter: return "Enter";
    case kv::key::kEsc: return "Esc";
    case kv::key::kTab: return "Tab";
    case kv::key::kBackspace: return "Backspace";
    case ' ': return "Space";
    default: break;
  }
  // Enter, Esc, Tab and Backspace were taken above, so they never show as Ctrl letters. Code 3
  // gives 3 + 64 = 67, "Ctrl-C". The unsigned cast keeps CP437 bytes from 128 up out of this
  // branch, where a signed char would be negative.
  if (static_cast<unsigned char>(key[0]) < 32) return std::string("Ctrl-") + static_cast<char>(key[0] + 64);
  return "'" + key + "'";
}

}  // namespace

void ShowCharacterTable() {
  kv::SetTextMode();
  kv::SetColor(15, 1);
  kv::ClearScreen();
  At(1, 1, std::string(80, ' '));
  At(1, 3, "kvdos: the 256 characters of code page 437 and the 16 x 16 colours");
  kv::SetColor(7, 0);
  // Repaints everything between the title row and the bottom row in grey on black.
  for (int row = 2; row <= 24; ++row) At(row, 1, std::string(80, ' '));

  // The characters: row n holds codes n*16 .. n*16+15, a blank between each.
  kv::SetColor(15, 0);
  Frame(3, 2, 21, 37, "\xC9\xCD\xBB characters \xB0\xB1\xB2\xDB");
  kv::SetColor(14, 0);
  for (int n = 0; n < 16; ++n) {
    At(4, 5 + n * 2, HexDigit(n));
    At(5 + n, 3, HexDigit(n));
  }
  kv::SetColor(7, 0);
  for (int high = 0; high < 16; ++high) {
    // Code 0x41 has high 4 and low 1, so it lands on row 9, column 7, under the heading digit 1
    // and beside the row digit 4.
    for (int low = 0; low < 16; ++low) At(5 + high, 5 + low * 2, std::string(1, static_cast<char>(high * 16 + low)));
  }

  // The colours: background down, foreground across, each cell two characters.
  kv::SetColor(15, 0);
  Frame(3, 41, 21, 78, "colours");
  kv::SetColor(14, 0);
  for (int n = 0; n < 16; ++n) {
    // Each cell starts at column 44 + n * 2 with the square and has its digit one further on, so
    // the heading starts at 45 to stand above the digits.
    At(4, 45 + n * 2, HexDigit(n));
    At(5 + n, 42, HexDigit(n));
  }
  for (int background = 0; background < 16; ++background) {
    for (int foreground = 0; foreground < 16; ++foreground) {
      // Where both colours are equal, the cell shows as a plain block.
      kv::SetColor(foreground, background);
      At(5 + background, 44 + foreground * 2, std::string("\xFE") + HexDigit(foreground));
    }
  }
  kv::SetColor(15, 1);
  At(25, 1, std::string(80, ' '));
  At(25, 3, "Press any key to end.");
  WaitForEvent();
}

void EchoKeys() {
  kv::SetTextMode();
  kv::SetColor(15, 1);
  kv::ClearScreen();
  At(1, 1, std::string(80, ' '));
  At(1, 3, "kvdos keys: each key with its code; Esc twice ends.");
  kv::SetColor(7, 0);
  kv::Locate(3, 1);
  bool escBefore = false;
  while (true) {
    const InputEvent event = WaitForEvent();
    char line[96];
    if (event.kind == InputEvent::Kind::kKey) {
      const std::string& key = event.key;
      if (key.size() == 2 && key[0] == '\0') {
        std::snprintf(line, sizeof line, "key 0 %-3d %s", static_cast<unsigned char>(key[1]), KeyName(key).c_str());
      } else {
        std::snprintf(line, sizeof line, "key %-5d %s", static_cast<unsigned char>(key[0]), KeyName(key).c_str());
      }
    } else if (event.kind == InputEvent::Kind::kClick) {
      std::snprintf(line, sizeof line, "click row %d column %d", event.row, event.col);
    } else if (event.kind == InputEvent::Kind::kPaste) {
      // The precision bounds the pasted text: 7 characters before it, 80 of text, the closing
      // quote and the terminator make 89, within the 96 of `line`.
      std::snprintf(line, sizeof line, "paste \"%.80s\"", event.key.c_str());
    } else if (event.kind == InputEvent::Kind::kWheelUp || event.kind == InputEvent::Kind::kWheelDown) {
      std::snprintf(line, sizeof line, "wheel %s", event.kind == InputEvent::Kind::kWheelUp ? "up" : "down");
    } else {
      // Other events print nothing and leave `escBefore` as it was, so one arriving between two
      // Escs does not break the pair.
      continue;
    }
    kv::PrintText(line, true);
    const bool esc = event.kind == InputEvent::Kind::kKey && event.key == std::string(1, kv::key::kEsc);
    // Tested after printing, so the second Esc is echoed too. A click, paste, wheel turn or other
    // key in between resets the count.
    if (esc && escBefore) break;
    escBefore = esc;
  }
}

void ShowTestPicture() {
  kv::SetTextMode();
  if (!kv::EnterGraphicsMode()) {
    kv::PrintText("The 320 x 200 graphics mode is not available on this console.", true);
    kv::EndProgram(1);
  }
  // Entries 64..127 become a ramp from black to orange, loaded through the DAC.
  kv::PortOut(0x3C8, 64);
  for (int i = 0; i < 64; ++i) {
    kv::PortOut(0x3C9, static_cast<std::uint8_t>(i));
    kv::PortOut(0x3C9, static_cast<std::uint8_t>(i / 2));
    kv::PortOut(0x3C9, 0);
  }
  // The default colours across the top, the ramp below them.
  for (int y = 0; y < 40; ++y) {
    // Scales 320 columns to entries 0 to 255. Columns 80 to 159 fall on entries 64 to 127 and so
    // show the ramp just loaded.
    for (int x = 0; x < 320; ++x) kv::PutPixel(x, y, static_cast<std::uint8_t>(x * 256 / 320));
  }
  for (int y = 44; y < 76; ++y) {
    // Each entry is five pixels wide, and column 319 gives 64 + 63 = 127, the ramp's last.
    for (int x = 0; x < 320; ++x) kv::PutPixel(x, y, static_cast<std::uint8_t>(64 + x * 64 / 320));
  }
  // Shapes: a frame, a filled disc and two diagonals.
  for (int x = 20; x < 300; ++x) {
    kv::PutPixel(x, 84, 15);
    kv::PutPixel(x, 180, 15);
  }
  for (int y = 84; y <= 180; ++y) {
    kv::PutPixel(20, y, 15);
    kv::PutPixel(299, y, 15);
  }
  for (int y = -40; y <= 40; ++y) {
    for (int x = -40; x <= 40; ++x) {
      // 1600 is the radius 40 squared. The disc covers columns 60 to 140 and rows 92 to 172,
      // inside the frame.
      if (x * x + y * y <= 1600) kv::PutPixel(100 + x, 132 + y, 12);
    }
  }
  // The diagonals cross at i = 45, column 215 and row 133, where the second one's colour 11 stays.
  for (int i = 0; i < 90; ++i) {
    kv::PutPixel(170 + i, 88 + i, 10);
    kv::PutPixel(260 - i, 88 + i, 11);
  }
  kv::GraphicsLocate(25, 1);
  kv::GraphicsPrint(std::string(40, ' '));
  kv::GraphicsLocate(25, 2);
  kv::SetGraphicsTextColor(14);
  kv::GraphicsPrint("kvdos picture \xB0\xB1\xB2\xDB press a key");
  WaitForEvent();
  kv::LeaveGraphicsMode();
}

}  // namespace kvdos
