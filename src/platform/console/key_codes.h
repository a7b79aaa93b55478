#pragma once
// Keys as DOS INKEY$ gives them: "" for none, one character, or character 0 followed
// by the PC scan code for an extended key.
#include <string>

namespace kv::key {

inline constexpr int kF1 = 59;  // F1..F10 are 59..68
inline constexpr int kF4 = 62;
inline constexpr int kF10 = 68;
inline constexpr int kF11 = 133;
inline constexpr int kF12 = 134;
inline constexpr int kShiftTab = 15;
inline constexpr int kHome = 71;
inline constexpr int kUp = 72;
inline constexpr int kPgUp = 73;
inline constexpr int kLeft = 75;
inline constexpr int kRight = 77;
inline constexpr int kEnd = 79;
inline constexpr int kDown = 80;
inline constexpr int kPgDn = 81;
inline constexpr int kIns = 82;
inline constexpr int kDel = 83;
inline constexpr int kCtrlF4 = 97;

inline constexpr char kEnter = '\r';
inline constexpr char kEsc = 27;
inline constexpr char kTab = '\t';
inline constexpr char kBackspace = 8;

// The two-character code of an extended key.
inline std::string Extended(int scanCode) {
  return std::string(1, '\0') + static_cast<char>(scanCode);
}

// The scan code of Alt and a letter (Alt-A is 30, Alt-Q 16, ...); 0 for a non-letter.
int AltLetterScanCode(char letter);
// The letter of an Alt scan code, or 0 when the code is not Alt and a letter.
char LetterOfAltScanCode(int scanCode);

}  // namespace kv::key
