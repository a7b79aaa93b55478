// The terminal console in a real terminal: kvdos (and the setup program) in a tmux
// pane, keys sent to it and the screen read back.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/host_files.h"
#include "support/tmux_pane.h"
#include "support/tool_paths.h"

namespace {

using kv::test::Shell;

class TmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kv::test::TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    pane_.emplace("kvtest");
  }
  void TearDown() override { pane_.reset(); }

  // Starts `program` in a pane (100 x 30 unless told) that stays after the program ends.
  void Start(const std::string& program, int width = 100, int height = 30,
             const std::string& term = "tmux-256color") {
    pane_->Start(std::filesystem::temp_directory_path().string(), "env -u KV_CONSOLE -u KV_KEYS TERM=" + term + " " + program, width, height);
  }
  // As Start, with every byte the program writes to the terminal also appended to
  // `log`: the program waits until the pane's output is piped there.
  void StartRecorded(const std::string& program, const std::string& log, const std::string& term) {
    const std::string gate = log + ".go";
    Start("sh -c \"while [ ! -e " + gate + " ]; do sleep 0.02; done; exec " + program + "\"", 100, 30, term);
    Tmux("pipe-pane -O -t kv 'cat >> " + log + "'");
    Shell("touch " + gate);
  }
  // A folder of the test's own, removed afterwards; made when first asked for (a test
  // that cannot have one fails there).
  const std::filesystem::path& Work() {
    if (!work_) work_.emplace();
    return work_->path();
  }
  std::string Tmux(const std::string& arguments) { return pane_->Tmux(arguments); }
  // Empty while the file is not there yet, so that a wait can poll it.
  static std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string Screen() { return pane_->Screen(); }
  std::string Format(const std::string& format) {
    std::string value = Tmux("display-message -p -t kv '" + format + "'");
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }
  void Keys(const std::string& keys) { pane_->Keys(keys); }
  // Waits (real time: this is another process) until `ready` holds, at most 10 s.
  template <typename Ready>
  // Up to 30 s: a loaded machine running the sanitized tests side by side may take
  // seconds to start a program in a pane.
  bool Await(Ready ready) {
    for (int i = 0; i < 600; ++i) {
      if (ready()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool AwaitText(const std::string& text) {
    return Await([&] { return Screen().find(text) != std::string::npos; });
  }

  std::optional<kv::test::TmuxPane> pane_;
  std::optional<kv::test::TempDir> work_;
  const std::string& kvdos = kv::test::kKvdosTool;
  const std::string& kvsetup = kv::test::kSetupProgram;
};

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST_F(TmuxTest, CharacterTableShowsBoxAndShadeCharactersAndCtrlCRestoresTheTerminal) {
  Start(kvdos + " screen");
  ASSERT_TRUE(AwaitText("Press any key to end.")) << Screen();
  const std::string screen = Screen();
  EXPECT_EQ(Format("#{alternate_on}"), "1");
  for (const char* expected : {"\u250C\u2500 \u2554\u2550\u2557 characters \u2591\u2592\u2593\u2588 \u2500",
                               "\u2502B \u2591 \u2592 \u2593 \u2502 \u2524",
                               "\u2502D \u2568 \u2564 \u2565 \u2559 \u2558 \u2552 \u2553 \u256B \u256A \u2518 \u250C \u2588",
                               "\u2502F \u2261 \u00B1", "\u2514\u2500\u2500", "\u2500\u2518"}) {
    EXPECT_NE(screen.find(expected), std::string::npos) << expected << "\n" << screen;
  }

  Keys("C-c");
  ASSERT_TRUE(Await([&] { return Format("#{pane_dead}") == "1"; })) << "the program did not end";
  EXPECT_EQ(Format("#{alternate_on}"), "0");
  // Mouse reporting and the keypad mode are off again. (tmux's own cursor flag after a
  // pane dies varies from run to run, so it is not looked at.)
  EXPECT_EQ(Format("#{mouse_any_flag}#{keypad_cursor_flag}"), "00");
  // The last screen stays readable on the normal screen.
  EXPECT_NE(Screen().find("Press any key to end."), std::string::npos) << Screen();
}

TEST_F(TmuxTest, ColoursAreTheDosOnesInTheTerminalsOrder) {
  Start(kvdos + " screen");
  ASSERT_TRUE(AwaitText("Press any key to end.")) << Screen();
  const std::string screen = Tmux("capture-pane -e -p -t kv");
  // DOS counts blue before red, the terminal red before blue; the bright half of the
  // backgrounds shows as bright backgrounds.
  for (const char* expected : {"\x1b[34m\u25A01", "\x1b[31m\u25A04", "\x1b[33m\u25A06", "\x1b[94m\u25A09",
                               "\x1b[91m\u25A0C", "\x1b[44m", "\x1b[41m", "\x1b[104m", "\x1b[107m"}) {
    EXPECT_NE(screen.find(expected), std::string::npos) << expected;
  }
}

TEST_F(TmuxTest, KeysArriveWithTheirDosCodes) {
  Start("sh -c \"" + kvdos + " keys; echo exit status \\$?\"");
  ASSERT_TRUE(AwaitText("Esc twice ends")) << Screen();
  // In batches that fit the screen, since the echo scrolls.
  const std::vector<std::vector<std::pair<const char*, const char*>>> batches = {
      {{"F1", "key 0 59  F1"}, {"F2", "key 0 60  F2"}, {"F3", "key 0 61  F3"}, {"F4", "key 0 62  F4"},
       {"F5", "key 0 63  F5"}, {"F6", "key 0 64  F6"}, {"F7", "key 0 65  F7"}, {"F8", "key 0 66  F8"},
       {"F9", "key 0 67  F9"}, {"F10", "key 0 68  F10"}, {"F11", "key 0 133 F11"}, {"F12", "key 0 134 F12"},
       {"C-F4", "key 0 97  Ctrl-F4"}, {"BTab", "key 0 15  Shift-Tab"}, {"M-x", "key 0 45  Alt-X"},
       {"M-Q", "key 0 16  Alt-Q"}},
      {{"Home", "key 0 71  Home"}, {"End", "key 0 79  End"}, {"PPage", "key 0 73  PgUp"},
       {"NPage", "key 0 81  PgDn"}, {"IC", "key 0 82  Ins"}, {"DC", "key 0 83  Del"}, {"Up", "key 0 72  Up"},
       {"Down", "key 0 80  Down"}, {"Left", "key 0 75  Left"}, {"Right", "key 0 77  Right"},
       {"Tab", "key 9     Tab"}, {"Enter", "key 13    Enter"}, {"BSpace", "key 8     Backspace"},
       {"é", "key 130   'é'"}, {"░", "key 176   '░'"}, {"C-a", "key 1     Ctrl-A"}},
  };
  for (const auto& batch : batches) {
    for (const auto& [key, line] : batch) {
      Keys(std::string("'") + key + "'");
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    ASSERT_TRUE(AwaitText(batch.back().second)) << Screen();
    const std::string screen = Screen();
    for (const auto& [key, line] : batch) EXPECT_NE(screen.find(line), std::string::npos) << key << "\n" << screen;
  }
  // A left press on row 4, column 9 of the screen, its release and a wheel step, as
  // the terminal reports them: the screen stands centred in the 100 x 30 pane, so the
  // cell is terminal row 6, column 19. The release is no second click (kvdos keys
  // shows no releases).
  Keys("-H 1b 5b 4d 20 34 27");
  ASSERT_TRUE(AwaitText("click row 4 column 9")) << Screen();
  Keys("-H 1b 5b 4d 23 34 27");
  Keys("-H 1b 5b 4d 60 34 27");
  ASSERT_TRUE(AwaitText("wheel up")) << Screen();
  EXPECT_EQ(Count(Screen(), "click row"), 1u) << Screen();
  Keys("Escape");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Keys("Escape");
  ASSERT_TRUE(AwaitText("exit status 0")) << Screen();
  EXPECT_EQ(Format("#{alternate_on}"), "0");
  EXPECT_NE(Screen().find("wheel up"), std::string::npos) << Screen();
}

// The character table has rows that show nothing, so 80 x 24 is large enough for it.
TEST_F(TmuxTest, ATerminalSmallerThanTheScreenIsToldToGrow) {
  Start(kvdos + " screen", 60, 20);
  ASSERT_TRUE(AwaitText("It is 60 x 20 now.")) << Screen();
  EXPECT_NE(Screen().find("at least 80 x 24 characters."), std::string::npos) << Screen();
  Tmux("resize-window -t kv -x 80 -y 24");
  ASSERT_TRUE(AwaitText("Press any key to end.")) << Screen();
  EXPECT_EQ(Screen().find("It is"), std::string::npos) << Screen();
  for (const char* expected : {"\u250C\u2500 \u2554\u2550\u2557 characters", "\u2514\u2500\u2500"}) {
    EXPECT_NE(Screen().find(expected), std::string::npos) << expected << "\n" << Screen();
  }
}

// A screen that shows something on every row needs all 25: at 80 x 24 the request to
// grow stays, as it does for any size too small.
TEST_F(TmuxTest, AScreenFullToTheLastRowAsksFor25Rows) {
  Start("sh -c \"" + kvdos + " keys; echo exit status \\$?\"", 80, 25);
  ASSERT_TRUE(AwaitText("Esc twice ends")) << Screen();
  for (int i = 0; i < 26; ++i) {
    Keys("a");
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
  ASSERT_TRUE(Await([&] { return Count(Screen(), "key 97") >= 24; })) << Screen();
  Tmux("resize-window -t kv -x 80 -y 24");
  ASSERT_TRUE(AwaitText("It is 80 x 24 now.")) << Screen();
  EXPECT_NE(Screen().find("at least 80 x 25 characters."), std::string::npos) << Screen();
  Tmux("resize-window -t kv -x 80 -y 25");
  ASSERT_TRUE(AwaitText("key 97")) << Screen();
  EXPECT_EQ(Screen().find("It is"), std::string::npos) << Screen();
  Keys("Escape");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Keys("Escape");
  ASSERT_TRUE(AwaitText("exit status 0")) << Screen();
}

// The user cannot see the screen while the terminal is too small, so nothing may act
// on it: keys wait until it is large enough, and a click (aimed at the request to
// grow, not at any control) is dropped.
TEST_F(TmuxTest, KeysTypedIntoATerminalTooSmallWaitUntilItHasGrown) {
  Start("sh -c \"" + kvdos + " keys; echo exit status \\$?\"");
  ASSERT_TRUE(AwaitText("Esc twice ends")) << Screen();
  Tmux("resize-window -t kv -x 60 -y 20");
  ASSERT_TRUE(AwaitText("It is 60 x 20 now.")) << Screen();
  Keys("-H 1b 5b 4d 20 2a 25");
  Keys("F4");
  Keys("Escape");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Keys("Escape");
  // Real time: the other process must have had every chance to act on the keys.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(Screen().find("exit status"), std::string::npos) << "Esc twice acted unseen\n" << Screen();
  EXPECT_NE(Screen().find("It is 60 x 20 now."), std::string::npos) << Screen();

  Tmux("resize-window -t kv -x 100 -y 30");
  ASSERT_TRUE(AwaitText("exit status 0")) << Screen();
  const std::string screen = Screen();
  EXPECT_NE(screen.find("key 0 62  F4"), std::string::npos) << screen;
  EXPECT_LT(screen.find("key 0 62  F4"), screen.find("key 27    Esc")) << screen;
  EXPECT_EQ(Count(screen, "key 27    Esc"), 2u) << screen;
  EXPECT_EQ(screen.find("click row"), std::string::npos) << screen;
}

// With every drive write-protected the setup program says so on a cleared terminal,
// not below what the shell printed before it.
TEST_F(TmuxTest, ThePrivilegeTextComesOnAClearedScreen) {
  const std::string drive = Work().string();
  Start("sh -c \"echo the shell printed this; cd " + drive + " && KV_DRIVES=C=" + drive + ":ro " + kvsetup +
        "; echo run ended; exec sleep 60\"");  // a dead pane's notice would scroll the screen
  ASSERT_TRUE(AwaitText("run ended")) << Screen();
  const std::string screen = Screen();
  EXPECT_EQ(screen.find("the shell printed this"), std::string::npos) << screen;
  // Its first line is empty, the second the first words.
  EXPECT_EQ(screen.find("Korvane has encountered a problem and cannot continue."), 1u) << screen;
  EXPECT_NE(screen.find("does not have sufficient read/write privileges"), std::string::npos) << screen;
  EXPECT_EQ(Format("#{alternate_on}"), "0");
}

// A terminal whose description can shape the cursor (Ss, Se) shows the DOS underline;
// its own shape is put back whichever way the program ends. tmux 3.3 cannot report a
// pane's cursor shape, so the sequences the program writes are read instead.
TEST_F(TmuxTest, TheCursorShapeIsSetOnTheScreenAndTheTerminalsOwnPutBackOnEveryWayOut) {
  for (const std::string way : {"Space", "C-c"}) {
    SCOPED_TRACE(way);
    const std::string log = (Work() / ("way-" + way + ".log")).string();
    StartRecorded(kvdos + " screen", log, "tmux-256color");
    ASSERT_TRUE(AwaitText("Press any key to end.")) << Screen();
    Keys(way);
    ASSERT_TRUE(Await([&] { return Format("#{pane_dead}") == "1"; })) << "the program did not end";
    // Se of tmux-256color is "\e[2 q"; it must follow the last underline.
    ASSERT_TRUE(Await([&] {
      const std::string out = ReadFile(log);
      const std::size_t underline = out.rfind("\x1b[4 q");
      return underline != std::string::npos && out.find("\x1b[2 q", underline) != std::string::npos;
    })) << ReadFile(log).size() << " bytes written";
    // Bracketed paste was on, and is off again.
    const std::string out = ReadFile(log);
    const std::size_t pasteOn = out.rfind("\x1b[?2004h");
    EXPECT_NE(pasteOn, std::string::npos);
    EXPECT_NE(out.find("\x1b[?2004l", pasteOn == std::string::npos ? 0 : pasteOn), std::string::npos);
    Tmux("kill-server");
  }
}

TEST_F(TmuxTest, ATerminalThatCannotShapeTheCursorIsNotToldTo) {
  const std::string log = (Work() / "screen.log").string();
  StartRecorded(kvdos + " screen", log, "screen-256color");  // no Ss, no Se
  ASSERT_TRUE(AwaitText("Press any key to end.")) << Screen();
  Keys("Space");
  ASSERT_TRUE(Await([&] { return Format("#{pane_dead}") == "1"; })) << "the program did not end";
  ASSERT_TRUE(Await([&] { return ReadFile(log).find("Press any key to end.") != std::string::npos; }));
  EXPECT_FALSE(std::regex_search(ReadFile(log), std::regex("\x1b\\[[0-9]* q")));
}

// Ended by Ctrl-C before it could ever show the screen, the text is still left
// readable (wrapped by the terminal, its bottom in view).
TEST_F(TmuxTest, CtrlCInATerminalTooSmallLeavesTheTextReadable) {
  Start(kvdos + " screen", 70, 24);
  ASSERT_TRUE(AwaitText("It is 70 x 24 now.")) << Screen();
  Keys("C-c");
  ASSERT_TRUE(Await([&] { return Format("#{pane_dead}") == "1"; })) << "the program did not end";
  EXPECT_EQ(Format("#{alternate_on}"), "0");
  EXPECT_NE(Screen().find("Press any key to end."), std::string::npos) << Screen();
  EXPECT_EQ(Screen().find("It is"), std::string::npos) << Screen();
}

TEST_F(TmuxTest, TerminateSignalRestoresTheTerminal) {
  Start("sh -c \"" + kvdos + " keys; echo exit status \\$?\"");
  ASSERT_TRUE(AwaitText("Esc twice ends")) << Screen();
  Keys("F4");
  ASSERT_TRUE(AwaitText("key 0 62")) << Screen();
  const std::string pid = Shell("pgrep -n -P " + Format("#{pane_pid}") + " kvdos");
  ASSERT_FALSE(pid.empty());
  Shell("kill -TERM " + pid);
  ASSERT_TRUE(AwaitText("exit status 143")) << Screen();  // 128 + SIGTERM: it died of the signal
  EXPECT_EQ(Format("#{alternate_on}#{mouse_any_flag}#{keypad_cursor_flag}"), "000");
  EXPECT_NE(Screen().find("key 0 62  F4"), std::string::npos) << Screen();
}

// Ctrl-\ (SIGQUIT) ends the program as its default does, the terminal restored first:
// the normal screen back with the last screen readable, mouse reporting and the keypad
// mode off.
TEST_F(TmuxTest, QuitSignalRestoresTheTerminal) {
  // The shell around it says how the program ended (tmux itself, on a busy host, can
  // miss the status of a pane's process); it catches the Ctrl-\ that reaches it too,
  // and the program, started anew, gets the signal's default. No core dump, which
  // could take longer than the wait.
  Start("sh -c \"trap : QUIT; ulimit -c 0; " + kvdos + " keys; echo exit status \\$?\"");
  ASSERT_TRUE(AwaitText("Esc twice ends")) << Screen();
  Keys("F4");
  ASSERT_TRUE(AwaitText("key 0 62")) << Screen();
  EXPECT_EQ(Format("#{alternate_on}#{mouse_any_flag}"), "11");
  Keys("'C-\\'");
  ASSERT_TRUE(AwaitText("exit status")) << "the program did not end\n" << Screen();
  EXPECT_NE(Screen().find("exit status " + std::to_string(128 + SIGQUIT)), std::string::npos)
      << "it did not die of the signal\n" << Screen();
  EXPECT_EQ(Format("#{alternate_on}#{mouse_any_flag}#{keypad_cursor_flag}"), "000");
  EXPECT_NE(Screen().find("key 0 62  F4"), std::string::npos) << Screen();
}

// A terminal that cannot place the cursor is refused before anything is drawn, by its
// type and what it lacks, with status 2 (as for TERM unset); terminals with cursor
// addressing, colours or not, are used.
TEST_F(TmuxTest, TerminalsThatCannotPlaceTheCursorAreRefusedByName) {
  const struct {
    const char* environment;
    const char* says;
  } refused[] = {
      {"TERM=dumb", "cannot use this terminal (TERM=dumb): its description has no cursor addressing (cup)"},
      {"TERM=kv-no-such-terminal", "cannot use this terminal (TERM=kv-no-such-terminal): no description of this "
                                   "terminal type is installed"},
      {"-u TERM", "cannot use this terminal (TERM=): TERM is not set"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.environment);
    pane_->Start(std::filesystem::temp_directory_path().string(), "sh -c \"env -u KV_CONSOLE -u KV_KEYS " + std::string(c.environment) + " " + kvdos +
                             " screen; echo exit status \\$?\"");
    ASSERT_TRUE(AwaitText("exit status")) << Screen();
    // Lines the pane wrapped joined again, those scrolled off included.
    const std::string screen = Tmux("capture-pane -p -J -S - -t kv");
    EXPECT_NE(screen.find("exit status 2"), std::string::npos) << screen;
    EXPECT_NE(screen.find(c.says), std::string::npos) << screen;
    // Advice that leads somewhere: terminal types that work, or the headless run with
    // the keys of the README's install.
    EXPECT_NE(screen.find("Start it in a terminal that can show a screen (TERM=xterm-256color, linux, vt220, screen "
                          "or tmux-256color), or headless with the keys in a script: KV_CONSOLE=headless "
                          "KV_KEYS='Enter Enter Enter Enter Enter' takes the proposed choices"),
              std::string::npos)
        << screen;
    EXPECT_EQ(screen.find("\u2591"), std::string::npos) << "something was drawn\n" << screen;
    EXPECT_EQ(Format("#{alternate_on}"), "0");
    Tmux("kill-server");
  }
  for (const char* term : {"vt100", "linux"}) {
    SCOPED_TRACE(term);
    Start("sh -c \"" + kvdos + " screen; echo exit status \\$?\"", 100, 30, term);
    ASSERT_TRUE(AwaitText("Press any key to end.")) << Screen();
    EXPECT_NE(Screen().find("characters"), std::string::npos) << Screen();
    Keys("Space");
    ASSERT_TRUE(AwaitText("exit status 0")) << Screen();
    Tmux("kill-server");
  }
}

}  // namespace
