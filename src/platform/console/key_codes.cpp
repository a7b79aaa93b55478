#include "platform/console/key_codes.h"

#include <string_view>

#include "platform/ascii_case.h"

namespace kv::key {

namespace {
// The letter keys of the PC keyboard by rows; a row's scan codes run on from its first.
struct LetterRow {
  std::string_view letters;
  int firstScanCode;
};
constexpr LetterRow kLetterRows[] = {{"QWERTYUIOP", 16}, {"ASDFGHJKL", 30}, {"ZXCVBNM", 44}};
}  // namespace

int AltLetterScanCode(char letter) {
  letter = AsciiUpper(letter);
  for (const LetterRow& row : kLetterRows) {
    const auto at = row.letters.find(letter);
    if (at != std::string_view::npos) return row.firstScanCode + static_cast<int>(at);
  }
  return 0;
}

char LetterOfAltScanCode(int scanCode) {
  for (const LetterRow& row : kLetterRows) {
    const int at = scanCode - row.firstScanCode;
    if (at >= 0 && at < static_cast<int>(row.letters.size())) return row.letters[at];
  }
  return 0;
}

}  // namespace kv::key
