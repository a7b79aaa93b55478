// The logo of the built KV299.EXE as real terminals get it: a sixel picture in an
// xterm started as a VT340 (on a virtual X display), whose TERM=xterm says nothing of
// pictures, and coloured symbols in tmux, which shows none. The program runs on the
// virtual clock, so the countdown and the logo's minute cost nothing; every byte it
// writes to the terminal is recorded (xterm's own log, tmux's pipe-pane) and read back.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/host_files.h"
#include "support/tmux_pane.h"
#include "support/tool_paths.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using kv::test::ReadFile;
using kv::test::Shell;

using kv::test::kSetupExe;

bool Installed(const std::string& program) { return !Shell("command -v " + program).empty(); }

// Waits (real time: another process writes) until `ready` holds, at most `limit`.
template <typename Ready>
bool Await(Ready ready, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// The sixel pictures among the bytes a program wrote: each from its introducer
// (ESC P, parameters, q) to its string terminator.
std::vector<std::string> SixelPictures(const std::string& output) {
  std::vector<std::string> pictures;
  static const std::regex introducer("\x1bP[0-9;]*q");
  for (auto it = std::sregex_iterator(output.begin(), output.end(), introducer); it != std::sregex_iterator(); ++it) {
    const std::size_t start = static_cast<std::size_t>(it->position());
    const std::size_t end = output.find("\x1b\\", start);
    if (end != std::string::npos) pictures.push_back(output.substr(start, end + 2 - start));
  }
  return pictures;
}

// The colour registers a sixel picture defines (#N;2;R;G;B).
std::size_t ColourRegisters(const std::string& picture) {
  static const std::regex definition("#[0-9]+;2;");
  return static_cast<std::size_t>(
      std::distance(std::sregex_iterator(picture.begin(), picture.end(), definition), std::sregex_iterator()));
}

// "ESC [ 38 ; 5 ; N m" and the like: how many times the output sets a colour that way.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class LogoInATerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string exe = ReadFile(kSetupExe);
    kv::test::WriteFile(Folder() / "KV299.EXE", exe);
    ::chmod((Folder() / "KV299.EXE").c_str(), 0755);
  }
  const fs::path& Folder() const { return folder_.path(); }
  fs::path Log() const { return Folder() / "terminal.log"; }
  std::string Output() const { return fs::exists(Log()) ? ReadFile(Log()) : ""; }

  // The shell command that starts KV299.EXE in its folder on the virtual clock, with
  // the terminal's own TERM and no COLORTERM of the test's, noting its process id.
  std::string SetupCommand() const {
    return "cd " + Folder().string() + " && echo $$ > setup.pid && exec env -u COLORTERM -u KV_CONSOLE -u KV_KEYS " +
           "-u KV_SCREEN_LOG -u KV_DRIVES KV_CLOCK=virtual ./KV299.EXE";
  }
  // Ends the setup program as a signal would, once it has shown what is looked at.
  void EndSetup() const {
    const std::string pid = fs::exists(Folder() / "setup.pid") ? ReadFile(Folder() / "setup.pid") : "";
    if (!pid.empty()) ::kill(static_cast<pid_t>(std::stol(pid)), SIGTERM);
  }

  kv::test::TempDir folder_;
};

// An X server of the test's own on a display it picks itself, ended with the object.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(pipeFds[0]);
      const std::string fd = std::to_string(pipeFds[1]);
      const int devNull = ::open("/dev/null", O_WRONLY);
      ::dup2(devNull, 1);
      ::dup2(devNull, 2);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(pipeFds[1]);
    // The server writes its display number once it takes connections.
    std::string number;
    pollfd wait{pipeFds[0], POLLIN, 0};
    while (::poll(&wait, 1, 10000) > 0) {
      char ch = 0;
      if (::read(pipeFds[0], &ch, 1) != 1 || ch == '\n') break;
      number += ch;
    }
    ::close(pipeFds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  // Empty when the server did not come up.
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

TEST_F(LogoInATerminal, AnXtermStartedAsAVt340GetsASixelPicture) {
  if (!Installed("xterm") || !Installed("Xvfb")) GTEST_SKIP() << "xterm and Xvfb are not installed (scripts/deps.sh)";
  VirtualDisplay display;
  ASSERT_FALSE(display.display().empty()) << "Xvfb did not start";

  // xterm's own log holds every byte the program wrote to it. Its TERM is "xterm",
  // whose description knows no sixels: only the terminal's answers tell.
  const pid_t xterm = ::fork();
  if (xterm == 0) {
    ::setenv("DISPLAY", display.display().c_str(), 1);
    ::unsetenv("TERM");
    const std::string log = Log().string();
    const std::string command = SetupCommand();
    ::execlp("xterm", "xterm", "-ti", "vt340", "-tn", "xterm", "-geometry", "80x25", "-l", "-lf", log.c_str(), "-e",
             "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(xterm, 0);
  // The welcome page follows the logo: once it is drawn, the logo has come as it will.
  const bool shown = Await([&] {
    const std::string output = Output();
    return !SixelPictures(output).empty() || output.find("wizard") != std::string::npos;
  }) && !SixelPictures(Output()).empty();
  EndSetup();
  const bool ended = Await([&] { return ::waitpid(xterm, nullptr, WNOHANG) == xterm; }, std::chrono::seconds(10));
  if (!ended) {
    ::kill(xterm, SIGKILL);
    ::waitpid(xterm, nullptr, 0);
  }
  ASSERT_TRUE(shown) << Output().size() << " bytes written, no sixel picture among them";
  EXPECT_TRUE(ended) << "the setup program did not end on SIGTERM";

  const std::string output = Output();
  const std::vector<std::string> pictures = SixelPictures(output);
  // The whole logo, not a blank frame: it comes in as many of its colours as the
  // terminal's registers hold (xterm reports 1024).
  EXPECT_GT(pictures.front().size(), 10000u);
  EXPECT_GT(ColourRegisters(pictures.front()), 128u);
  EXPECT_EQ(Count(output, "\x1b[38;5;"), 0u) << "the logo also came as symbols";
  // Asked once, at start.
  EXPECT_EQ(Count(output, "\x1b[c"), 1u);
}

TEST_F(LogoInATerminal, TmuxGetsSymbolsInItsColoursAndNoTitleFromTheQuery) {
  if (!kv::test::TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  kv::test::TmuxPane pane("kvpicture");
  const std::string gate = (Folder() / "go").string();
  pane.Start(Folder().string(),
             "sh -c \"while [ ! -e " + gate + " ]; do sleep 0.02; done; TERM=tmux-256color; " + SetupCommand() + "\"",
             80, 25);
  pane.Tmux("pipe-pane -O -t kv 'cat >> " + Log().string() + "'");
  Shell("touch " + gate);
  // The welcome page comes after the logo.
  const std::string screen = pane.ScreenShowing("This wizard will install Korvane", std::chrono::seconds(20));
  ASSERT_NE(screen.find("This wizard will install Korvane"), std::string::npos) << screen;
  const std::string title = pane.Tmux("display-message -p -t kv '#{pane_title}'");
  EndSetup();

  const std::string output = Output();
  EXPECT_TRUE(SixelPictures(output).empty());
  EXPECT_EQ(Count(output, "\x1b_G"), 0u) << "the kitty query went to tmux, which takes it for a title";
  EXPECT_EQ(title.find("Gi="), std::string::npos) << title;
  EXPECT_EQ(Count(output, "\x1b[c"), 1u) << "tmux was not asked";
  // tmux answers for itself (no 4: no sixels); tmux-256color has 256 colours, of
  // which the symbols take the 240 a user cannot have changed.
  EXPECT_GT(Count(output, "\x1b[38;5;"), 100u);
  EXPECT_EQ(Count(output, "\x1b[38;2;"), 0u);
}

}  // namespace
