// The logo in the setup program's start-up, run as a user runs it: after the copy of
// the package and before the welcome page, skipped by /NOLOGO and by F4 during the
// countdown; a setup executable whose logo has a non-zero aspect byte ends on the 402
// screen with status 1 and no work file, its text left on the terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "logo_support.h"
#include "support/host_files.h"
#include "support/host_process.h"
#include "support/screen_log.h"
#include "support/screen_words.h"
#include "support/tmux_pane.h"
#include "support/tool_paths.h"

namespace kv::test {
namespace {

const std::vector<std::string> k402Lines = {
    "",
    "The Setup Wizard has encountered a problem and cannot continue.",
    "Correct the problem as follows and restart SETUP again, or",
    "contact technical support or the Fidonet KORVANE echo.",
    "",
    "ERROR: The Setup Wizard cannot initialize (code 402)",
    "",
    "SOLUTION: Run the Setup Wizard again, but press F4 when prompted.",
    "",
};

// A folder as drive C: holding KV299.EXE around a package with `logo`, and the screen
// log beside it.
class SetupRun : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(Drive() / "KV299.EXE", SetupExecutable(PackageWithLogo(logo_)));
    std::filesystem::create_directories(dir_.path() / "log");
  }

  std::filesystem::path Drive() const { return dir_.path() / "c"; }
  std::filesystem::path Log() const { return dir_.path() / "log" / "screen.txt"; }

  ProcessResult Run(const std::vector<std::string>& arguments, const std::string& keys) {
    std::vector<std::string> argv = {kSetupProgram};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunProcess(argv, Drive(),
                      {{"KV_CONSOLE", "headless"},
                       {"KV_DRIVES", "C=" + Drive().string()},
                       {"KV_SCREEN_LOG", Log().string()},
                       {"KV_KEYS", keys}});
  }

  Bytes logo_ = ReadLogo();
  TempDir dir_;
};

TEST_F(SetupRun, TheLogoComesAfterTheCopyUnlessNologoOrF4SkipIt) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    const char* keys;  // the welcome page ends the run when they are used up (status 3)
    bool logo;
  } cases[] = {
      // The countdown takes ten seconds; at thirty the logo is on the screen.
      // The script ends before the run is committed: as a Cancel, the package goes.
      {"no argument", {}, "wait:30 snap Enter", true},
      {"/NOLOGO", {"/NOLOGO"}, "wait:30 snap", false},
      {"F4 during the countdown", {}, "wait:3 F4 wait:30 snap", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(Log());
    std::filesystem::remove(Drive() / "tobrek.pak");

    const ProcessResult run = Run(c.arguments, c.keys);

    EXPECT_EQ(run.status, 3) << run.err;
    const std::vector<LoggedScreen> screens = ReadScreenLog(Log());
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(!screens[0].png.empty(), c.logo) << "the first snapshot is not what it should be";
    if (c.logo) {
      EXPECT_TRUE(std::filesystem::exists(Log().parent_path() / screens[0].png));
    }
    EXPECT_TRUE(Shows(screens[1], "Welcome!")) << "the run did not reach the welcome page";
    EXPECT_EQ(FilesBelow(Drive()), (std::vector<std::string>{"KV299.EXE"}));
  }
}

TEST_F(SetupRun, ALogoWithANonZeroAspectByteEndsOnThe402ScreenWithStatusOne) {
  logo_ = LogoWithAspectByte(49);
  SetUp();

  const ProcessResult run = Run({}, "");

  EXPECT_EQ(run.status, 1) << run.err;
  // Headless, the screen the console is left with is said on standard error too.
  std::vector<std::string> said;
  for (const auto& line : k402Lines) said.push_back(TrimRight(line));
  while (!said.empty() && said.back().empty()) said.pop_back();
  std::string expectedErr;
  for (const std::string& line : said) expectedErr += line + "\n";
  EXPECT_EQ(run.err, expectedErr);
  const std::vector<LoggedScreen> screens = ReadScreenLog(Log());
  ASSERT_FALSE(screens.empty());
  const LoggedScreen& last = screens.back();
  ASSERT_EQ(last.rows.size(), 25u);
  for (std::size_t row = 0; row < last.rows.size(); ++row) {
    EXPECT_EQ(TrimRight(last.rows[row]), row < k402Lines.size() ? TrimRight(k402Lines[row]) : "") << "row " << row + 1;
  }
  for (const LoggedScreen& screen : screens) EXPECT_EQ(screen.png, "") << "the graphics mode was entered";
  EXPECT_EQ(FilesBelow(Drive()), std::vector<std::string>{"KV299.EXE"}) << "a work file stayed";
}

// The terminal console hands the last text screen back to the terminal.
class TerminalRun : public SetupRun {
 protected:
  void SetUp() override {
    if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    logo_ = LogoWithAspectByte(49);
    SetupRun::SetUp();
    pane_.emplace("kvlogo");
  }

  std::optional<TmuxPane> pane_;
};

TEST_F(TerminalRun, The402ScreenStaysReadableAfterTheProgramEnds) {
  pane_->Start(Drive().string(),
               "env -u KV_CONSOLE -u KV_KEYS -u KV_SCREEN_LOG TERM=tmux-256color KV_CLOCK=virtual KV_DRIVES=C=" +
                   Drive().string() + " " + kSetupProgram + "; echo exit status $?");
  const std::string screen = pane_->ScreenShowing("exit status", std::chrono::seconds(20));
  ASSERT_NE(screen.find("exit status 1"), std::string::npos) << screen;
  for (const std::string& line : k402Lines) {
    if (!line.empty()) {
      EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
    }
  }
  // In their order, one a line.
  EXPECT_NE(screen.find(k402Lines[5] + "\n\n" + k402Lines[7]), std::string::npos) << screen;
  EXPECT_EQ(FilesBelow(Drive()), std::vector<std::string>{"KV299.EXE"});
}

}  // namespace
}  // namespace kv::test
