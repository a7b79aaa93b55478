// The keys of real terminal types, fed as raw bytes through a pseudo-terminal (a tmux
// pane posing as each type): what each type's description lists, the variants other
// terminals send for the same keys, in normal and application cursor mode, and
// sequences the program does not know, which must change nothing and type nothing.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/tmux_pane.h"

#undef Lines
#undef Columns

namespace {

using namespace std::chrono_literals;

// A key as kvdos keys echoes it.
struct Key {
  const char* name;
  const char* line;
};
constexpr Key kUp{"Up", "key 0 72  Up"}, kDown{"Down", "key 0 80  Down"}, kLeft{"Left", "key 0 75  Left"},
    kRight{"Right", "key 0 77  Right"}, kHome{"Home", "key 0 71  Home"}, kEnd{"End", "key 0 79  End"},
    kPgUp{"PgUp", "key 0 73  PgUp"}, kPgDn{"PgDn", "key 0 81  PgDn"}, kIns{"Ins", "key 0 82  Ins"},
    kDel{"Del", "key 0 83  Del"}, kShiftTab{"Shift-Tab", "key 0 15  Shift-Tab"}, kEsc{"Esc", "key 27    Esc"};
constexpr Key kF[12] = {{"F1", "key 0 59  F1"},  {"F2", "key 0 60  F2"},   {"F3", "key 0 61  F3"},
                        {"F4", "key 0 62  F4"},  {"F5", "key 0 63  F5"},   {"F6", "key 0 64  F6"},
                        {"F7", "key 0 65  F7"},  {"F8", "key 0 66  F8"},   {"F9", "key 0 67  F9"},
                        {"F10", "key 0 68  F10"}, {"F11", "key 0 133 F11"}, {"F12", "key 0 134 F12"}};

struct Sent {
  std::string bytes;
  const char* line;  // nullptr: a sequence that must do nothing
};

// What the description of `type` lists for the keys the forms layer uses.
std::vector<Sent> DescribedKeys(const std::string& type) {
  const std::pair<const char*, Key> capabilities[] = {
      {"kcuu1", kUp},    {"kcud1", kDown},   {"kcub1", kLeft},  {"kcuf1", kRight},
      {"khome", kHome},  {"kend", kEnd},     {"kpp", kPgUp},    {"knp", kPgDn},
      {"kich1", kIns},   {"kdch1", kDel},    {"kcbt", kShiftTab}, {"kf1", kF[0]},
      {"kf2", kF[1]},    {"kf3", kF[2]},     {"kf4", kF[3]},    {"kf5", kF[4]},
      {"kf6", kF[5]},    {"kf7", kF[6]},     {"kf8", kF[7]},    {"kf9", kF[8]},
      {"kf10", kF[9]},   {"kf11", kF[10]},   {"kf12", kF[11]},
  };
  std::vector<Sent> keys;
  int error = 0;
  TERMINAL* const previous = cur_term;
  if (setupterm(type.c_str(), -1, &error) != OK) return keys;
  for (const auto& [name, key] : capabilities) {
    const char* value = tigetstr(const_cast<char*>(name));
    if (value == nullptr || value == reinterpret_cast<const char*>(-1) || value[0] != '\x1b') continue;
    keys.push_back({value, key.line});
  }
  del_curterm(set_curterm(previous));
  return keys;
}

// The variants other terminals send, and xterm's modifier forms, read as the plain key.
std::vector<Sent> Variants() {
  std::vector<Sent> keys = {
      {"\x1b[A", kUp.line},     {"\x1b[B", kDown.line},   {"\x1b[C", kRight.line},   {"\x1b[D", kLeft.line},
      {"\x1bOA", kUp.line},     {"\x1bOB", kDown.line},   {"\x1bOC", kRight.line},   {"\x1bOD", kLeft.line},
      {"\x1b[H", kHome.line},   {"\x1b[F", kEnd.line},    {"\x1bOH", kHome.line},    {"\x1bOF", kEnd.line},
      {"\x1b[1~", kHome.line},  {"\x1b[4~", kEnd.line},   {"\x1b[7~", kHome.line},   {"\x1b[8~", kEnd.line},
      {"\x1b[2~", kIns.line},   {"\x1b[3~", kDel.line},   {"\x1b[5~", kPgUp.line},   {"\x1b[6~", kPgDn.line},
      {"\x1b[Z", kShiftTab.line}, {"\x1bOP", kF[0].line}, {"\x1bOQ", kF[1].line},    {"\x1bOR", kF[2].line},
      {"\x1bOS", kF[3].line},   {"\x1b[11~", kF[0].line}, {"\x1b[12~", kF[1].line},  {"\x1b[13~", kF[2].line},
      {"\x1b[14~", kF[3].line}, {"\x1b[[A", kF[0].line},  {"\x1b[[B", kF[1].line},   {"\x1b[[C", kF[2].line},
      {"\x1b[[D", kF[3].line},  {"\x1b[[E", kF[4].line},  {"\x1b[15~", kF[4].line},  {"\x1b[17~", kF[5].line},
      {"\x1b[18~", kF[6].line}, {"\x1b[19~", kF[7].line}, {"\x1b[20~", kF[8].line},  {"\x1b[21~", kF[9].line},
      {"\x1b[23~", kF[10].line}, {"\x1b[24~", kF[11].line},
      {"\x1b[1;5C", kRight.line}, {"\x1b[1;2H", kHome.line}, {"\x1b[1;5F", kEnd.line}, {"\x1b[3;5~", kDel.line},
      {"\x1b[5;3~", kPgUp.line},
  };
  return keys;
}

// Sequences no key of the program's sends: each must go whole.
const char* const kUnknown[] = {
    "\x1b[99~", "\x1b[27;5;13~", "\x1bO5F", "\x1b]0;a title\x07", "\x1b]11;rgb:0/0/0\x1b\\", "\x1b[?1;2c",
    "\x1b[200;1R", "\x1bP1$r0m\x1b\\",
};

std::string Hex(const std::string& bytes) {
  std::string hex = "-H";
  char byte[4];
  for (const unsigned char c : bytes) {
    std::snprintf(byte, sizeof byte, " %02x", c);
    hex += byte;
  }
  return hex;
}

// The lines kvdos keys echoed that are on the screen now, in order, without the
// blanks around them (the screen stands centred in the pane).
std::vector<std::string> Echoed(const std::string& screen) {
  std::vector<std::string> echoed;
  std::istringstream in(screen);
  for (std::string line; std::getline(in, line);) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    line = line.substr(start);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    for (const char* kind : {"key ", "click ", "wheel ", "paste "}) {
      if (line.rfind(kind, 0) == 0) echoed.push_back(line);
    }
  }
  return echoed;
}

class TerminalTypes : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kv::test::TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  }

  void StartKeys(const std::string& type) {
    pane_.emplace("kvtypes");
    pane_->Start(std::filesystem::temp_directory_path().string(),
                 "env -u KV_CONSOLE -u KV_KEYS -u ESCDELAY TERM=" + type + " sh -c \"" + kvdos_ +
                     " keys; echo exit status \\$?\"");
    ASSERT_NE(pane_->ScreenShowing("Esc twice ends", 30s).find("Esc twice ends"), std::string::npos)
        << pane_->Screen();
  }

  // Sends `batch` in one write and waits until the screen's echo ends in what every
  // key sent so far should have echoed, with nothing between: a sequence read as
  // Escape and typed text would add lines.
  void SendAndExpect(const std::vector<Sent>& batch) {
    std::string bytes;
    for (const Sent& sent : batch) {
      bytes += sent.bytes;
      if (sent.line) expected_.push_back(sent.line);
    }
    pane_->Keys(Hex(bytes));
    const auto matches = [&] {
      const std::vector<std::string> shown = Echoed(pane_->Screen());
      const std::size_t want = std::min<std::size_t>(expected_.size(), 15);
      if (shown.size() < want || shown.size() > expected_.size()) return false;
      return std::equal(shown.begin(), shown.end(), expected_.end() - static_cast<std::ptrdiff_t>(shown.size()));
    };
    // Up to 15 s: a sanitized program on a loaded machine may take seconds to echo.
    for (int i = 0; i < 300 && !matches(); ++i) std::this_thread::sleep_for(50ms);
    std::string sent;
    for (const Sent& s : batch) sent += (s.line ? std::string(s.line) : "(nothing)") + ", ";
    EXPECT_TRUE(matches()) << "sent: " << sent << "\n" << pane_->Screen();
  }

  std::optional<kv::test::TmuxPane> pane_;
  std::vector<std::string> expected_;
  const std::string kvdos_ = std::string(KV_BINARY_DIR) + "/tools/kvdos";
};

TEST_F(TerminalTypes, EveryKeyAndItsVariantsArriveAndUnknownSequencesDoNothing) {
  for (const char* type : {"xterm", "xterm-256color", "screen", "screen-256color", "tmux-256color", "linux", "vt100",
                           "vt220", "rxvt-unicode", "putty", "konsole"}) {
    SCOPED_TRACE(type);
    expected_.clear();
    StartKeys(type);
    std::vector<Sent> all = DescribedKeys(type);
    EXPECT_GE(all.size(), 4u) << "the description lists no keys";
    const std::vector<Sent> variants = Variants();
    all.insert(all.end(), variants.begin(), variants.end());
    // An unknown sequence after every sixth key, so that each sits between keys.
    std::vector<Sent> mixed;
    std::size_t unknown = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
      mixed.push_back(all[i]);
      if (i % 6 == 5) mixed.push_back({kUnknown[unknown++ % std::size(kUnknown)], nullptr});
    }
    for (std::size_t start = 0; start < mixed.size(); start += 12) {
      SendAndExpect(std::vector<Sent>(mixed.begin() + static_cast<std::ptrdiff_t>(start),
                                      mixed.begin() + static_cast<std::ptrdiff_t>(std::min(start + 12, mixed.size()))));
    }
    // A DCS string that never ends takes what follows within the wait; the keys after
    // a pause come through.
    SendAndExpect({{"\x1bPqendless", nullptr}});
    std::this_thread::sleep_for(200ms);
    SendAndExpect({{"a", "key 97    'a'"}});
    // A paste comes whole, without its line end; a click still arrives (the screen
    // stands centred: cell 4, 9 of it is 6, 19 of the 100 x 30 pane).
    SendAndExpect({{"\x1b[200~C:\\KV2\r\n\x1b[201~", "paste \"C:\\KV2\""}, {"\x1b[M 4'", "click row 4 column 9"}});
    // A lone Esc is the Escape key; a second one, sent apart, ends the program.
    SendAndExpect({{"\x1b", kEsc.line}});
    std::this_thread::sleep_for(100ms);
    pane_->Keys("Escape");
    EXPECT_NE(pane_->ScreenShowing("exit status 0", 30s).find("exit status 0"), std::string::npos) << pane_->Screen();
    pane_.reset();
  }
}

}  // namespace
