// A text line read with a bound: the line is kept to the bound, the rest of a longer
// line is read past, and the lines after it come as they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/drives/temp_drives.h"

namespace kv {
namespace {

// The defaulted comparison covers both members, so one EXPECT_EQ on the vectors checks each text
// together with its cut flag.
struct Line {
  std::string text;
  bool cut = false;
  bool operator==(const Line&) const = default;
};

// The same Line is passed to every call, so a cut flag left over from a longer line would show as
// a wrong flag on the line after it.
std::vector<Line> ReadAll(DosFiles& files, const std::string& path, std::size_t maxLength) {
  const FileHandle file = files.Open(path, OpenMode::kInput);
  std::vector<Line> lines;
  Line line;
  while (files.ReadLineUpTo(file, &line.text, maxLength, &line.cut)) lines.push_back(line);
  files.Close(file);
  return lines;
}

TEST(BoundedLineTest, ALongerLineIsKeptToTheBoundAndTheNextLineFollows) {
  test::TempDrives drives("C");
  const std::string full(kMaxStringLength, 'p');
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Line> lines;
  };
  // The flag is expected only where characters of the line itself were dropped: a line of exactly
  // the bound before its CR LF is not cut, one more 'q' makes it so. In the Ctrl-Z case the
  // literal is split because "\x1Aafter" would take the 'a' and 'f' as further hex digits.
  const Case cases[] = {
      {"short lines", "C:\\KV\\\r\nsecond", {{"C:\\KV\\", false}, {"second", false}}},
      {"exactly the bound", full + "\r\nnext", {{full, false}, {"next", false}}},
      {"one more than the bound", full + "q\r\nnext", {{full, true}, {"next", false}}},
      {"far beyond the bound, across many reads", full + std::string(300000, 'q') + "\nnext\r\n",
       {{full, true}, {"next", false}}},
      {"a CR LF split where the bound falls", full + "\r\n\r\n", {{full, false}, {"", false}}},
      {"cut, then the end of the file", full + std::string(5000, 'q'), {{full, true}}},
      {"cut, then Ctrl-Z", full + "qq\x1A" + "after", {{full, true}}},
      {"an empty first line", "\r\nsecond", {{"", false}, {"second", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    drives.WriteHostFile('C', "KORVANE.PRM", c.bytes);
    EXPECT_EQ(ReadAll(drives.files(), "KORVANE.PRM", kMaxStringLength), c.lines);
  }
}

TEST(BoundedLineTest, TheBoundHoldsForEveryLengthAndCutMayBeLeftOut) {
  test::TempDrives drives("C");
  drives.WriteHostFile('C', "T.TXT", "abcdef\r\nabc\r\n\r\nxy");
  // With bound 0 the four lines still come, all empty; with 3 they are "abc", "abc", "" and "xy".
  for (const std::size_t bound : {0u, 1u, 3u, 6u, 100u}) {
    const FileHandle file = drives.files().Open("T.TXT", OpenMode::kInput);
    std::vector<std::string> lines;
    std::string line;
    while (drives.files().ReadLineUpTo(file, &line, bound, nullptr)) lines.push_back(line);
    drives.files().Close(file);
    // substr stops at the end of a shorter text, so bound 100 expects the lines whole.
    const auto kept = [bound](std::string text) { return text.substr(0, bound); };
    EXPECT_EQ(lines, (std::vector<std::string>{kept("abcdef"), kept("abc"), "", kept("xy")})) << bound;
  }
}

}  // namespace
}  // namespace kv
