#pragma once
// Reading what a snapshot of the text screen says, for tests in several folders.
#include <string>
#include <vector>

namespace kv::test {

// The ASCII words of a screen in reading order, single blanks between them, so that
// a message wrapped inside a box reads as one line.
inline std::string ScreenWords(const std::vector<std::string>& rows) {
  std::string words;
  for (const std::string& row : rows) {
    for (const char c : row + " ") {
      if (static_cast<unsigned char>(c) < 0x80 && c != ' ') {
        words += c;
      } else if (!words.empty() && words.back() != ' ') {
        words += ' ';
      }
    }
  }
  return words;
}

// `text` without the blanks that end it, as a screen row is padded to the right edge.
inline std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// True when any of `snapshots` shows `words` (as ScreenWords reads it).
inline bool AnySnapshotShows(const std::vector<std::vector<std::string>>& snapshots, const std::string& words) {
  for (const auto& shot : snapshots) {
    if (ScreenWords(shot).find(words) != std::string::npos) return true;
  }
  return false;
}

}  // namespace kv::test
