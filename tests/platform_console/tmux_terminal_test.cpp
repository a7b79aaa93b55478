// The terminal console in a real terminal: kvdos in a tmux pane, keys sent to it and
// the screen read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

std::string Shell(const std::string& command) {
  std::string output;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  pclose(pipe);
  return output;
}

class TmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    tmux = "tmux -L kvtest" + std::to_string(getpid()) + " ";
  }
  void TearDown() override {
    if (!tmux.empty()) Shell(tmux + "kill-server");
  }

  // Starts `program` in a 100 x 30 pane that stays after the program ends.
  void Start(const std::string& program) {
    Shell(tmux + "new-session -d -s kv -x 100 -y 30");
    Shell(tmux + "set-option -t kv remain-on-exit on");
    Shell(tmux + "respawn-pane -k -t kv -c /tmp 'env -u KV_CONSOLE -u KV_KEYS TERM=tmux-256color " + program + "'");
  }
  std::string Screen() { return Shell(tmux + "capture-pane -p -t kv"); }
  std::string Format(const std::string& format) {
    std::string value = Shell(tmux + "display-message -p -t kv '" + format + "'");
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }
  void Keys(const std::string& keys) { Shell(tmux + "send-keys -t kv " + keys); }
  // Waits (real time: this is another process) until `ready` holds, at most 10 s.
  template <typename Ready>
  bool Await(Ready ready) {
    for (int i = 0; i < 200; ++i) {
      if (ready()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool AwaitText(const std::string& text) {
    return Await([&] { return Screen().find(text) != std::string::npos; });
  }

  std::string tmux;
  const std::string kvdos = std::string(KV_BINARY_DIR) + "/tools/kvdos";
};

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

TEST_F(TmuxTest, KeysArriveWithTheirDosCodes) {
  Start("sh -c \"" + kvdos + " keys; echo exit status \\$?\"");
  ASSERT_TRUE(AwaitText("Esc twice ends")) << Screen();
  for (const char* key : {"F4", "C-F4", "M-x", "BTab", "DC", "F12", "é"}) {
    Keys(std::string("'") + key + "'");
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  }
  ASSERT_TRUE(AwaitText("key 130")) << Screen();
  // A left press on row 4, column 9 and a wheel step, as the terminal reports them.
  Keys("-H 1b 5b 4d 20 2a 25");
  ASSERT_TRUE(AwaitText("click row")) << Screen();
  Keys("-H 1b 5b 4d 60 2a 25");
  ASSERT_TRUE(AwaitText("wheel up")) << Screen();
  const std::string screen = Screen();
  for (const char* line : {"key 0 62  F4", "key 0 97  Ctrl-F4", "key 0 45  Alt-X", "key 0 15  Shift-Tab",
                           "key 0 83  Del", "key 0 134 F12", "key 130   '\u00e9'",
                           "click row 4 column 9"}) {
    EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
  }
  Keys("Escape");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Keys("Escape");
  ASSERT_TRUE(AwaitText("exit status 0")) << Screen();
  EXPECT_EQ(Format("#{alternate_on}"), "0");
  EXPECT_NE(Screen().find("key 0 97  Ctrl-F4"), std::string::npos) << Screen();
}

}  // namespace
