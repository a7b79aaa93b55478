// The built KV299.EXE in a real terminal (tmux) of the sizes users have: a whole
// installation in the default 80 x 24 by keys and by mouse, and a terminal shrunk and
// grown again while the countdown runs and while the files are copied.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "built_release.h"
#include "support/host_files.h"
#include "support/tmux_pane.h"
#include "support/tool_paths.h"
#include "wizard/page_names.h"

namespace {

using kv::test::ReadFile;
using kv::test::WriteFile;
namespace fs = std::filesystem;

const fs::path kBinary = KV_BINARY_DIR;
const fs::path kSource = KV_SOURCE_DIR;

std::vector<std::string> Lines(const std::string& screen) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < screen.size()) {
    std::size_t end = screen.find('\n', start);
    if (end == std::string::npos) end = screen.size();
    lines.push_back(screen.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Characters, not bytes, of a UTF-8 text.
int Width(const std::string& utf8) {
  int width = 0;
  for (unsigned char c : utf8) width += (c & 0xC0) != 0x80;
  return width;
}

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The rows of a reviewed page snapshot (tests/wizard/snapshots), as UTF-8 text.
std::vector<std::string> SnapshotRows(const std::string& page) {
  std::vector<std::string> rows;
  bool inText = false;
  for (const std::string& line : Lines(ReadFile(kSource / "tests/wizard/snapshots" / (page + ".txt")))) {
    if (line == "text") {
      inText = true;
    } else if (line == "attributes") {
      break;
    } else if (inText) {
      rows.push_back(line.substr(0, line.size() - 1));  // without the closing '|'
    }
  }
  return rows;
}

class TerminalScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kv::test::TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    fs::create_directories(DriveC());
    WriteFile(DriveC() / "KV299.EXE", ReadFile(kBinary / "release/KV299.EXE"));
    ::chmod((DriveC() / "KV299.EXE").c_str(), 0755);
    pane_.emplace("kvsize");
  }

  fs::path DriveC() const { return root_.path() / "c"; }

  // KV299.EXE replaced by one that carries a release of the setup's own files (the
  // logo, the tool, the warning texts: never copied), the mailer and a few files of
  // each component, so that on the real clock (a second a file) the copy lasts some
  // seconds and no more.
  void UseShortRelease() {
    const fs::path work = root_.path() / "short";
    fs::create_directories(work);
    std::string manifest;
    for (const kv::test::ManifestEntry& entry : kv::test::ReadBuiltManifest()) {
      const bool wanted = entry.component == '0' || entry.name == "KV.EXE" || entry.name == "KVHELP.TXT" ||
                          entry.name == "KVTAGS.TXT" || entry.name == "SAMPLE.CFG" ||
                          entry.name == "SOUPGATE.DOC" || entry.name == "SAMPHTML.ZIP";
      if (wanted) manifest += std::string(1, entry.component) + " " + entry.source.string() + "\n";
    }
    WriteFile(work / "manifest.txt", manifest);
    const std::string& kvpack = kv::test::kKvpackTool;
    ASSERT_EQ(std::system((kvpack + " build " + (work / "manifest.txt").string() + " " +
                           (work / "tobrek.pak").string() + " >/dev/null 2>&1").c_str()),
              0);
    ASSERT_EQ(std::system((kvpack + " exe " + std::string(KV_SHIPPED_SETUP) + " " + (work / "tobrek.pak").string() +
                           " " + (DriveC() / "KV299.EXE").string() + " >/dev/null 2>&1").c_str()),
              0);
  }

  void Start(const std::string& arguments, int width, int height, const std::string& clock,
             const std::string& term = "tmux-256color") {
    pane_->Start(DriveC().string(),
                 "env -u KV_CONSOLE -u KV_KEYS -u KV_SCREEN_LOG -u ESCDELAY TERM=" + term + " KV_CLOCK=" + clock +
                     " KV_DRIVES=C=" + DriveC().string() + " ./KV299.EXE " + arguments + "; echo exit status $?",
                 width, height);
  }

  // Generous: a busy host (the whole test suite at once) may take seconds to draw.
  std::string WaitFor(const std::string& text) { return pane_->ScreenShowing(text, std::chrono::seconds(20)); }
  void Keys(const std::string& keys) { pane_->Keys(keys); }
  void Resize(int width, int height) {
    pane_->Tmux("resize-window -t kv -x " + std::to_string(width) + " -y " + std::to_string(height));
  }

  // The left button pressed and let go on a cell of the terminal, as tmux passes a
  // terminal's mouse reports on (X10 encoding, cells from 1), at a hand's pace: curses
  // drops reports that follow each other within a moment.
  void Click(int row, int col) {
    char bytes[64];
    std::snprintf(bytes, sizeof bytes, "-H 1b 5b 4d 20 %02x %02x", 0x21 + col, 0x21 + row);
    Keys(bytes);
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    std::snprintf(bytes, sizeof bytes, "-H 1b 5b 4d 23 %02x %02x", 0x21 + col, 0x21 + row);
    Keys(bytes);
  }

  // Clicks the top line of the button whose caption is `caption`: one row above the
  // caption, so that a click mapped to the wrong row of the screen misses it.
  void ClickAbove(const std::string& caption) {
    const std::vector<std::string> lines = Lines(WaitFor(caption));
    for (std::size_t row = 0; row < lines.size(); ++row) {
      const std::size_t at = lines[row].find(caption);
      if (at == std::string::npos) continue;
      ASSERT_GT(row, 0u);
      Click(static_cast<int>(row) - 1, Width(lines[row].substr(0, at)) + 1);
      return;
    }
    FAIL() << "no " << caption << " on the screen";
  }

  // The terminal shows all of an 80 x 25 screen in 24 rows: no request to grow, 24 rows
  // of at most 80 characters.
  static void ExpectWholeIn24Rows(const std::string& screen) {
    EXPECT_EQ(screen.find("Please make this terminal"), std::string::npos) << screen;
    const std::vector<std::string> lines = Lines(screen);
    EXPECT_EQ(lines.size(), 24u) << screen;
    for (const std::string& line : lines) EXPECT_LE(Width(line), 80) << line;
  }

  void ExpectInstalled() {
    EXPECT_EQ(ReadFile(DriveC() / "KV/KV.EXE"), ReadFile(kBinary / "release/standins/KV.EXE"));
    EXPECT_TRUE(fs::exists(DriveC() / "KV/SAMPHTML.ZIP"));
    EXPECT_FALSE(fs::exists(DriveC() / "tobrek.pak")) << "the work file was left behind";
  }

  kv::test::TempDir root_;
  std::optional<kv::test::TmuxPane> pane_;
};

TEST_F(TerminalScreen, ATypicalInstallByKeysIn80x24ShowsEveryScreenWhole) {
  Start("", 80, 24, "virtual");
  // The welcome page, row for row as the screen holds it but for its top row of
  // backdrop.
  const std::vector<std::string> welcome = Lines(WaitFor("This wizard will install Korvane"));
  std::vector<std::string> expected = SnapshotRows(kv::page_name::kWelcome);
  ASSERT_EQ(expected.size(), 25u);
  expected.erase(expected.begin());
  ASSERT_EQ(welcome.size(), 24u);
  for (std::size_t row = 0; row < 24; ++row) EXPECT_EQ(TrimRight(welcome[row]), TrimRight(expected[row])) << row;

  const struct {
    const char* shows;
    const char* whole;  // a part of the screen far from the text waited for
    const char* keys;
  } steps[] = {
      {"This wizard will install Korvane", "Next ->", "Enter"},
      {"Preparing the Directory", "Next ->", "Enter"},
      {"Create it?", "Yes", "Enter"},
      {"Typical installation", "Custom installation", "Enter"},
      {"Ready to Copy Files", "Next ->", "Enter"},
  };
  for (const auto& step : steps) {
    ASSERT_NE(WaitFor(step.shows).find(step.shows), std::string::npos);
    // The terminal may show the screen half drawn for a moment; the whole of it comes.
    const std::string screen = WaitFor(step.whole);
    ASSERT_NE(screen.find(step.shows), std::string::npos) << screen;
    EXPECT_NE(screen.find(step.whole), std::string::npos) << screen;
    ExpectWholeIn24Rows(screen);
    Keys(step.keys);
  }
  const std::string end = WaitFor("exit status");
  EXPECT_NE(end.find("the mailer is installed in C:\\KV."), std::string::npos) << end;
  EXPECT_NE(end.find("exit status 0"), std::string::npos) << end;
  ExpectInstalled();
}

// Every click lands on the top line of its button, so a row of the terminal taken for
// the wrong row of the screen would miss.
TEST_F(TerminalScreen, ATypicalInstallByMouseIn80x24HitsWhatTheUserSees) {
  Start("/NOLOGO", 80, 24, "virtual");
  const struct {
    const char* shows;
    const char* button;
  } steps[] = {
      {"This wizard will install Korvane", "Next ->"},
      {"Preparing the Directory", "Next ->"},
      {"Create it?", "Yes"},
      {"Typical installation", "Typical installation"},
      {"Ready to Copy Files", "Next ->"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.shows);
    ASSERT_NE(WaitFor(step.shows).find(step.shows), std::string::npos);
    // The button to click is drawn by the time the screen is whole.
    const std::string screen = WaitFor(step.button);
    ASSERT_NE(screen.find(step.shows), std::string::npos) << screen;
    ExpectWholeIn24Rows(screen);
    ClickAbove(step.button);
    // The next screen replaces this one before the next step looks.
    for (int i = 0; i < 100 && pane_->Screen() == screen; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const std::string end = WaitFor("exit status");
  EXPECT_NE(end.find("exit status 0"), std::string::npos) << end;
  ExpectInstalled();
}

// The copy goes on (on the real clock, a second a file) while the terminal is too
// small; each size shows the request whole, and the page comes back whole.
TEST_F(TerminalScreen, ATerminalShrunkAndGrownDuringTheCopyShowsTheRequestThenTheWholePage) {
  UseShortRelease();
  Start("/NOLOGO", 80, 25, "real");
  for (const char* shows : {"This wizard will install Korvane", "Preparing the Directory", "Create it?",
                            "Typical installation", "Ready to Copy Files"}) {
    ASSERT_NE(WaitFor(shows).find(shows), std::string::npos) << pane_->Screen();
    Keys("Enter");
  }
  ASSERT_NE(WaitFor("Extracting/verifying").find("Extracting/verifying"), std::string::npos) << pane_->Screen();

  Resize(60, 20);
  std::string screen = WaitFor("It is 60 x 20 now.");
  EXPECT_NE(screen.find("Please make this terminal"), std::string::npos) << screen;
  EXPECT_NE(screen.find("at least 80 x 24 characters."), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Installing Korvane"), std::string::npos) << "the page shows cropped\n" << screen;

  Resize(20, 5);
  screen = WaitFor("It is 20 x 5 now.");
  const std::vector<std::string> lines = Lines(screen);
  EXPECT_EQ(lines, (std::vector<std::string>{"Please make this", "terminal", "at least 80 x 24", "characters.",
                                             "It is 20 x 5 now."}))
      << screen;

  Resize(80, 25);
  WaitFor("Installing Korvane");
  // The page is redrawn whole at once, but the terminal may be caught half-way through
  // showing it: the test looks again until the frame's last line is there too.
  for (int i = 0; i < 600; ++i) {
    screen = pane_->Screen();
    const std::vector<std::string> rows = Lines(screen);
    if (rows.size() == 25 && rows.back().rfind("\u2514\u2500\u2500", 0) == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const std::vector<std::string> page = Lines(screen);
  ASSERT_EQ(page.size(), 25u) << screen;
  EXPECT_EQ(page.front().rfind("\u250C\u2500[\u25A0]", 0), 0u) << "the frame's top line\n" << screen;
  EXPECT_EQ(page.back().rfind("\u2514\u2500\u2500", 0), 0u) << "the frame's bottom line\n" << screen;
  for (const char* part : {"Tasks:", "Copy new files", "0%", "100%"}) EXPECT_NE(screen.find(part), std::string::npos) << part;
  EXPECT_EQ(screen.find("It is"), std::string::npos) << screen;

  const std::string end = pane_->ScreenShowing("exit status", std::chrono::seconds(15));
  EXPECT_NE(end.find("the mailer is installed in C:\\KV."), std::string::npos) << end;
  EXPECT_NE(end.find("exit status 0"), std::string::npos) << end;
  ExpectInstalled();
}

// The countdown is drawn outside the forms layer: a resize there is taken too, and in
// 80 x 24 the status line at the bottom shows whole.
TEST_F(TerminalScreen, TheCountdownComesBackWholeAfterAResize) {
  Start("", 80, 25, "real");
  ASSERT_NE(WaitFor("Press F4").find("Press F4"), std::string::npos) << pane_->Screen();
  Resize(50, 10);
  ASSERT_NE(WaitFor("It is 50 x 10 now.").find("It is 50 x 10 now."), std::string::npos) << pane_->Screen();
  Resize(80, 24);
  const std::string screen = WaitFor("Press F4");
  ExpectWholeIn24Rows(screen);
  const std::vector<std::string> lines = Lines(screen);
  ASSERT_EQ(lines.size(), 24u) << screen;
  EXPECT_NE(lines[23].find("Press F4 if on Terminal Server/Remote Desktop, VNC, Radmin or PC-Anywhere ("),
            std::string::npos)
      << screen;
  EXPECT_NE(lines[21].find("Loading; please wait..."), std::string::npos) << screen;
  Keys("F4");
  ASSERT_NE(WaitFor("This wizard will install Korvane").find("This wizard"), std::string::npos) << pane_->Screen();
  Keys("Escape");
  const std::string end = WaitFor("exit status");
  EXPECT_NE(end.find("exit status 0"), std::string::npos) << end;
}

// What each terminal type sends for Home and End, with the variants of the others and
// sequences the program does not know between them, edits the directory field and
// nothing else: no key ends the setup, none types junk. A paste goes into the field
// whole, without its line end (which would press Next).
TEST_F(TerminalScreen, EveryFormOfHomeAndEndEditsTheDirectoryFieldAndAPasteFillsIt) {
  for (const char* term : {"xterm", "xterm-256color", "screen", "linux", "vt220", "rxvt-unicode", "putty", "konsole"}) {
    SCOPED_TRACE(term);
    pane_.emplace("kvfield");
    Start("/NOLOGO", 100, 30, "virtual", term);
    ASSERT_NE(WaitFor("This wizard will install Korvane").find("This wizard"), std::string::npos) << pane_->Screen();
    Keys("Enter");
    ASSERT_NE(WaitFor("C:\\KV").find("Preparing the Directory"), std::string::npos) << pane_->Screen();

    // The description's own first (vt220 has none: it calls the keys Find and Select).
    std::vector<std::string> homes = {"\x1b[H", "\x1bOH", "\x1b[1~", "\x1b[7~", "\x1b[1;5H"};
    std::vector<std::string> ends = {"\x1b[F", "\x1bOF", "\x1b[4~", "\x1b[8~", "\x1b[1;2F"};
    for (auto [list, capability] : {std::pair{&homes, " khome"}, std::pair{&ends, " kend"}}) {
      const std::string described = kv::test::Shell(std::string("tput -T") + term + capability);
      if (!described.empty()) list->insert(list->begin(), described);
    }
    const char* const unknown[] = {"\x1b[99~", "\x1b[27;5;13~", "\x1bO5F", "\x1b]0;x\x07", "\x1b[?64;4c", "\x1b[200;3R"};
    std::string bytes, front, back;
    for (std::size_t i = 0; i < homes.size(); ++i) {
      const char letter = static_cast<char>('a' + i);
      bytes += homes[i] + unknown[i] + letter;
      front.insert(front.begin(), letter);
    }
    for (std::size_t i = 0; i < ends.size(); ++i) {
      const char letter = static_cast<char>('m' + i);
      bytes += ends[i] + unknown[i] + letter;
      back += letter;
    }
    bytes += "\x1b[200~\\NEW\r\n\x1b[201~";
    std::string hex = "-H";
    char byte[4];
    for (const unsigned char c : bytes) {
      std::snprintf(byte, sizeof byte, " %02x", c);
      hex += byte;
    }
    Keys(hex);
    const std::string field = front + "C:\\KV" + back + "\\NEW";
    const std::string screen = WaitFor(field);
    EXPECT_NE(screen.find(field), std::string::npos) << screen;
    EXPECT_NE(screen.find("Preparing the Directory"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("exit status"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Create it?"), std::string::npos) << "the paste's line end pressed Next\n" << screen;

    // A lone Esc is the page's Cancel.
    Keys("Escape");
    const std::string end = WaitFor("exit status");
    EXPECT_NE(end.find("exit status 0"), std::string::npos) << end;
    EXPECT_FALSE(fs::exists(DriveC() / "tobrek.pak"));
    pane_.reset();
  }
}

// Ctrl-C in the terminal before anything is installed: the run ends as Cancel does,
// the terminal is handed back and the shell sees the signal.
TEST_F(TerminalScreen, CtrlCOnAPageEndsTheRunAsCancelAndRestoresTheTerminal) {
  // The shell around it catches the Ctrl-C that reaches it too, and says how the
  // program ended; the program, started anew, gets the signal's default.
  pane_->Start(DriveC().string(),
               "trap : INT; env -u KV_CONSOLE -u KV_KEYS -u KV_SCREEN_LOG TERM=tmux-256color KV_CLOCK=virtual KV_DRIVES=C=" +
                   DriveC().string() + " ./KV299.EXE /NOLOGO; echo exit status $?",
               100, 30);
  ASSERT_NE(WaitFor("This wizard will install Korvane").find("This wizard"), std::string::npos) << pane_->Screen();
  Keys("Enter");
  ASSERT_NE(WaitFor("Preparing the Directory").find("Preparing"), std::string::npos) << pane_->Screen();
  Keys("C-c");
  const std::string end = WaitFor("exit status");
  EXPECT_NE(end.find("exit status 130"), std::string::npos) << end;
  EXPECT_EQ(pane_->Tmux("display-message -p -t kv '#{alternate_on}#{mouse_any_flag}'"), "00\n");
  EXPECT_NE(end.find("Preparing the Directory"), std::string::npos) << "the last screen is not readable\n" << end;
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(DriveC())) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"KV299.EXE"});
}

}  // namespace
