// Every wizard page in real terminals of 8 colours (xterm, linux), none (vt220), 256
// (xterm-256color) and direct colour (xterm-direct): each cell whose glyph the 80 x 25
// screen shows (the reviewed snapshot of the page) shows that glyph on the terminal,
// in a foreground apart from its background, and the program never sends SGR 8
// (concealed). The terminal is a tmux pane; its cells are read back with their colours.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/host_files.h"
#include "support/tmux_pane.h"
#include "wizard/page_names.h"

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kVga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
// ANSI order (red before blue) to the colours the Linux console and xterm show.
constexpr int kDosOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::uint32_t IndexedRgb(int index) {
  if (index < 16) return kVga[kDosOfAnsi[index & 7] | (index & 8)];
  if (index >= 232) {
    const std::uint32_t grey = static_cast<std::uint32_t>(8 + (index - 232) * 10);
    return grey << 16 | grey << 8 | grey;
  }
  const int cube = index - 16;
  const auto level = [](int n) { return static_cast<std::uint32_t>(n == 0 ? 0 : 55 + n * 40); };
  return level(cube / 36) << 16 | level(cube / 6 % 6) << 8 | level(cube % 6);
}

// A colour as an SGR set it: an index, RGB, or the terminal's own.
struct Colour {
  enum class Kind { kDefault, kIndexed, kRgb } kind = Kind::kDefault;
  std::uint32_t value = 0;
};

struct Attributes {
  Colour foreground, background;
  bool bold = false, reverse = false, concealed = false;
};

// One SGR's parameters applied to `state`; `concealed` set by an 8 among them, as no
// colour's part.
void ApplySgr(const std::string& parameters, Attributes* state) {
  std::vector<int> numbers;
  std::string number;
  for (const char c : parameters + ";") {
    if (c == ';' || c == ':') {
      numbers.push_back(number.empty() ? 0 : std::stoi(number));
      number.clear();
    } else {
      number += c;
    }
  }
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const int n = numbers[i];
    if (n == 0) {
      *state = Attributes{};
    } else if (n == 1) {
      state->bold = true;
    } else if (n == 22) {
      state->bold = false;
    } else if (n == 7) {
      state->reverse = true;
    } else if (n == 27) {
      state->reverse = false;
    } else if (n == 8) {
      state->concealed = true;
    } else if (n == 28) {
      state->concealed = false;
    } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
      state->foreground = {Colour::Kind::kIndexed, static_cast<std::uint32_t>(n >= 90 ? n - 90 + 8 : n - 30)};
    } else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) {
      state->background = {Colour::Kind::kIndexed, static_cast<std::uint32_t>(n >= 100 ? n - 100 + 8 : n - 40)};
    } else if (n == 39) {
      state->foreground = {};
    } else if (n == 49) {
      state->background = {};
    } else if ((n == 38 || n == 48) && i + 1 < numbers.size()) {
      Colour colour;
      if (numbers[i + 1] == 5 && i + 2 < numbers.size()) {
        colour = {Colour::Kind::kIndexed, static_cast<std::uint32_t>(numbers[i + 2])};
        i += 2;
      } else if (numbers[i + 1] == 2 && i + 4 < numbers.size()) {
        // 38;2;r;g;b, or 38:2::r:g:b with the colour space left empty.
        const std::size_t at = i + 5 < numbers.size() && parameters.find("::") != std::string::npos ? i + 3 : i + 2;
        colour = {Colour::Kind::kRgb, static_cast<std::uint32_t>(numbers[at] << 16 | numbers[at + 1] << 8 | numbers[at + 2])};
        i = at + 2;
      }
      (n == 38 ? state->foreground : state->background) = colour;
    }
  }
}

// Every SGR in `bytes` that conceals text: its parameters, for the message.
std::vector<std::string> ConcealingSgrs(const std::string& bytes) {
  std::vector<std::string> found;
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 2)) {
    std::size_t end = at + 2;
    while (end < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[end])) || bytes[end] == ';' ||
                                  bytes[end] == ':')) {
      ++end;
    }
    if (end >= bytes.size() || bytes[end] != 'm') continue;
    Attributes state;
    const std::string parameters = bytes.substr(at + 2, end - at - 2);
    ApplySgr(parameters, &state);
    if (state.concealed) found.push_back(parameters);
  }
  return found;
}

struct ShownCell {
  std::string glyph;  // UTF-8
  Attributes look;
};

// capture-pane -e: each line's characters, with the SGRs that set their look; the look
// goes on from line to line.
std::vector<std::vector<ShownCell>> Cells(const std::string& capture) {
  std::vector<std::vector<ShownCell>> rows(1);
  Attributes state;
  for (std::size_t at = 0; at < capture.size();) {
    const unsigned char c = static_cast<unsigned char>(capture[at]);
    if (c == '\n') {
      rows.emplace_back();
      ++at;
    } else if (c == 0x1b && at + 1 < capture.size() && capture[at + 1] == '[') {
      const std::size_t end = capture.find_first_not_of("0123456789;:", at + 2);
      if (end == std::string::npos) break;
      if (capture[end] == 'm') ApplySgr(capture.substr(at + 2, end - at - 2), &state);
      at = end + 1;
    } else {
      std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      rows.back().push_back({capture.substr(at, length), state});
      at += length;
    }
  }
  return rows;
}

// The colour a terminal shows for a look: the terminal's own colours light grey on
// black; on the 8-colour and monochrome types bold brightens the foreground.
std::uint32_t Rgb(const Colour& colour, bool brighten, std::uint32_t fallback) {
  switch (colour.kind) {
    case Colour::Kind::kDefault: return brighten ? 0xFFFFFF : fallback;
    case Colour::Kind::kIndexed:
      return IndexedRgb(static_cast<int>(colour.value < 8 && brighten ? colour.value + 8 : colour.value));
    case Colour::Kind::kRgb: return colour.value;
  }
  return fallback;
}

bool Visible(const Attributes& look, bool boldBrightens) {
  std::uint32_t foreground = Rgb(look.foreground, look.bold && boldBrightens, 0xAAAAAA);
  std::uint32_t background = Rgb(look.background, false, 0x000000);
  if (look.reverse) std::swap(foreground, background);
  return !look.concealed && foreground != background;
}

// A reviewed page snapshot: its 25 rows of UTF-8 characters and a DOS attribute a cell.
struct Snapshot {
  std::vector<std::vector<std::string>> glyphs;
  std::vector<std::vector<int>> attributes;
};

Snapshot ReadSnapshot(const std::string& page) {
  const std::string text =
      kv::test::ReadFile(std::filesystem::path(KV_SOURCE_DIR) / "tests/wizard/snapshots" / (page + ".txt"));
  std::istringstream in(text);
  std::vector<std::string> textRows, letterRows;
  std::vector<int> attributeOf(128, 0);
  enum { kHead, kText, kAttributes, kLegend } part = kHead;
  for (std::string line; std::getline(in, line);) {
    if (line == "text") { part = kText; continue; }
    if (line == "attributes") { part = kAttributes; continue; }
    if (line == "legend") { part = kLegend; continue; }
    if (part == kText) textRows.push_back(line.substr(0, line.size() - 1));
    if (part == kAttributes) letterRows.push_back(line);
    if (part == kLegend && line.size() > 4) attributeOf[static_cast<unsigned char>(line[0])] = std::stoi(line.substr(2, 2), nullptr, 16);
  }
  Snapshot snapshot;
  for (const std::string& row : textRows) {
    std::vector<std::string> glyphs;
    for (std::size_t at = 0; at < row.size();) {
      const unsigned char c = static_cast<unsigned char>(row[at]);
      const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      glyphs.push_back(row.substr(at, length));
      at += length;
    }
    snapshot.glyphs.push_back(glyphs);
  }
  for (const std::string& row : letterRows) {
    std::vector<int> attributes;
    for (const char letter : row) attributes.push_back(attributeOf[static_cast<unsigned char>(letter)]);
    snapshot.attributes.push_back(attributes);
  }
  return snapshot;
}

TEST(TerminalColoursAgreement, EveryGlyphOfEveryPageShowsInTerminalsOfEveryColourDepth) {
  if (!kv::test::TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  const struct {
    const char* term;
    bool boldBrightens;
  } terminals[] = {{"xterm", true}, {"linux", true}, {"vt220", true}, {"xterm-256color", false},
                   {"xterm-direct", false}};
  const kv::test::TempDir work;
  const std::string kvpages = std::string(KV_BINARY_DIR) + "/tools/kvpages";
  for (const auto& terminal : terminals) {
    for (const char* page : kv::page_name::kAll) {
      SCOPED_TRACE(std::string(terminal.term) + ", " + page);
      const Snapshot snapshot = ReadSnapshot(page);
      ASSERT_EQ(snapshot.glyphs.size(), 25u);
      ASSERT_EQ(snapshot.attributes.size(), 25u);
      kv::test::TmuxPane pane("kvcolours");
      const std::string log = (work.path() / (std::string(terminal.term) + "-" + page + ".out")).string();
      const std::string gate = log + ".go";
      pane.Start(work.path().string(),
                 "sh -c \"while [ ! -e " + gate + " ]; do sleep 0.02; done; exec env -u KV_CONSOLE -u KV_KEYS TERM=" +
                     terminal.term + " " + kvpages + " " + page + "\"",
                 80, 25);
      pane.Tmux("pipe-pane -O -t kv 'cat >> " + log + "'");
      kv::test::Shell("touch " + gate);
      // The last row of the page's frame is the last drawn.
      const std::string& bottom = snapshot.glyphs[24][40];
      std::vector<std::vector<ShownCell>> shown;
      for (int i = 0; i < 600; ++i) {
        shown = Cells(pane.Tmux("capture-pane -e -p -t kv"));
        if (shown.size() >= 25 && shown[24].size() > 40 && shown[24][40].glyph == bottom &&
            shown[0].size() >= 80) {
          break;
        }
        std::this_thread::sleep_for(50ms);
      }
      std::this_thread::sleep_for(200ms);  // the whole page, not the first of it
      shown = Cells(pane.Tmux("capture-pane -e -p -t kv"));
      ASSERT_GE(shown.size(), 25u) << pane.Screen();
      int wrong = 0;
      for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 80; ++col) {
          const std::string& glyph = snapshot.glyphs[row][col];
          const int attribute = snapshot.attributes[row][col];
          const bool dosShowsIt = glyph != " " && (attribute & 0x0F) != (attribute >> 4);
          if (!dosShowsIt) continue;
          const bool there = col < static_cast<int>(shown[row].size());
          const bool agrees = there && shown[row][col].glyph == glyph && Visible(shown[row][col].look, terminal.boldBrightens);
          if (!agrees && ++wrong <= 5) {
            ADD_FAILURE() << "row " << row << ", column " << col << ": " << glyph << " in attribute " << std::hex
                          << attribute << (there ? " shows as " + shown[row][col].glyph : " is not shown")
                          << (there && !Visible(shown[row][col].look, terminal.boldBrightens) ? ", invisibly" : "");
          }
        }
      }
      EXPECT_EQ(wrong, 0);
      pane.Tmux("kill-server");
      std::this_thread::sleep_for(50ms);
      std::ifstream in(log, std::ios::binary);
      const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_FALSE(out.empty()) << "nothing was recorded";
      EXPECT_EQ(ConcealingSgrs(out), std::vector<std::string>{});
    }
  }
}

}  // namespace
