// The start-up before the copy: command line, setup executable, work-drive probe and
// the F4 countdown, as the user sees them on the console.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/console/screen_calls.h"
#include "platform/forms/forms.h"
#include "startup/setup_main.h"
#include "startup/startup_console.h"
#include "startup_fixture.h"
#include "support/host_files.h"
#include "support/drives/files_kept_at_deletion.h"
#include "support/services/files_in_place.h"
#include "support/packages/package_builder.h"
#include "wizard/page_names.h"

namespace kv {
namespace {

using test::ExitStatusOf;
using test::TestServices;
using test::TestServicesOptions;

const std::vector<std::string> kUsageLines = {
    "",
    "Installs Korvane",
    "",
    "Usage: KV299.EXE [/NOLOGO]     Starts the Korvane Setup Wizard",
    "",
    "The /NOLOGO parameter should be specified if you are installing Korvane",
    "in a Terminal Server environment, such as a remote desktop connection.",
    "",
    "Unattended: KV299.EXE [/ANSWERS:FILE] [/SAVE:FILE] [/LOG:FILE] [/NOLOGO]",
    "  /ANSWERS:FILE  installs with the answers in FILE, asking nothing",
    "  /SAVE:FILE     writes the answers of this run to FILE, for /ANSWERS",
    "  /LOG:FILE      appends what the run does to FILE",
    ""};

// Holds only the part that is the same for each folder. MissingLines adds the lines that name the
// folder and the advice, so this list is not compared on its own.
const std::vector<std::string> kMissingLines = {
    "", "The Korvane Setup Wizard has encountered a problem and cannot continue.", "", "",
    "contact technical support.", ""};
const std::string kMissingAdvice = "start the setup program from the folder that holds KV299.EXE.";

// The six lines, then which file is missing from which folder and what to do.
std::vector<std::string> MissingLines(std::initializer_list<std::string> where) {
  // Works on a copy, because the tests call this several times and the shared list has to stay at
  // its six lines.
  std::vector<std::string> lines = kMissingLines;
  // The place takes one to three lines: one for C:\SETUP, two when the folder needs a line of its
  // own, three when the folder is cut at column 80.
  lines.insert(lines.end(), where);
  lines.push_back(kMissingAdvice);
  return lines;
}

// Expected in full when InitializeSetup finds no drive to work on. Each entry is one console line,
// so a moved line break fails the comparison too.
const std::vector<std::string> kPrivilegeLines = {
    "",
    "Korvane has encountered a problem and cannot continue.",
    "",
    "The Setup Wizard has determined that this computer (or DOS",
    "session) does not have sufficient read/write privileges. The",
    "software requires both to install and function correctly.",
    "",
    "Please verify that you have sufficient read/write privileges",
    "to install applications on your computer. If you are using",
    "a Terminal Server or emulated DOS session, make sure that the",
    "session is granted read/write access to a partition where you",
    "plan to install or upgrade Korvane.",
    ""};

// 75 characters, with the bracket left open for the counter. After a leading blank and with "10)"
// behind it the text takes 79 of the 80 columns, so there is room for one character more.
const std::string kPrompt = "Press F4 if on Terminal Server/Remote Desktop, VNC, Radmin or PC-Anywhere (";

// Changes only the command tail. Other options have to be set on the result before TestServices is
// built, since they go in through its constructor.
TestServicesOptions WithTail(std::string tail) {
  TestServicesOptions options;
  options.commandTail = std::move(tail);
  return options;
}

// The setup executable is present here, so status 0 and the usage come from the argument alone.
// The folder listing shows that neither the work-drive probe nor the copy left a file behind.
TEST(CommandLine, AnyArgumentWithoutNologoPrintsTheUsageAndLeavesNoFile) {
  for (const char* tail : {"/?", "/LOGO", "-h extra"}) {
    SCOPED_TRACE(tail);
    TestServices services(WithTail(tail));
    services.WriteHostFile('C', "KV299.EXE", test::SetupExecutable(test::Pattern(4000)));
    EXPECT_EQ(ExitStatusOf(SetupMain), 0);
    EXPECT_EQ(services.plainLines(), kUsageLines);
    EXPECT_EQ(test::HostFiles(services, 'C'), std::vector<std::string>{"KV299.EXE"});
  }
}

// Without a StateFile no run is committed: a record, a tool's copy or a package on the
// work drive is what a run left that ended without its clean-up (a host migration tool
// that failed in the setup's place). They go before anything else, however the start
// ends; the copy of the parameter file is kept for the user, and other drives are not
// touched.
// A fault of the switches is the usage text, the fault named after it, and a status
// of its own; nothing is left on the drive.
TEST(CommandLine, SwitchFaultPrintsTheUsageNamesTheFaultAndEndsWithItsStatus) {
  for (const char* tail : {"/LOG:a /LOG:b", "/ANSWERS: /NOLOGO"}) {
    SCOPED_TRACE(tail);
    TestServices services(WithTail(tail));
    services.WriteHostFile('C', "KV299.EXE", test::SetupExecutable(test::Pattern(4000)));
    EXPECT_EQ(ExitStatusOf(SetupMain), 4);
    std::vector<std::string> lines = services.plainLines();
    ASSERT_EQ(lines.size(), kUsageLines.size() + 2);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + kUsageLines.size()), kUsageLines);
    EXPECT_EQ(lines[kUsageLines.size()].rfind("KV299.EXE: /", 0), 0u) << lines[kUsageLines.size()];
    EXPECT_EQ(test::HostFiles(services, 'C'), std::vector<std::string>{"KV299.EXE"});
  }
}

TEST(LeftOverWorkFiles, GoFirstWhenThereIsNoStateFile) {
  const struct {
    const char* name;
    const char* tail;
    bool setupExecutable;
    std::vector<std::string> left;  // on C: afterwards
  } cases[] = {
      {"the usage", "/?", true, {"KV299.EXE", "kvsetup.prm"}},
      {"KV299.EXE missing", "", false, {"kvsetup.prm"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestServicesOptions options = WithTail(c.tail);
    options.drives = "CD";
    TestServices services(options);
    if (c.setupExecutable) services.WriteHostFile('C', "KV299.EXE", test::SetupExecutable(test::Pattern(4000)));
    for (const char* name : {"kvsetup.dec", "KVUPD.EXE", "tobrek.pak", "kvsetup.prm"}) {
      services.WriteHostFile('C', name, "left over");
      services.WriteHostFile('D', name, "another drive's");
    }
    EXPECT_NE(ExitStatusOf(SetupMain), std::nullopt);
    EXPECT_EQ(test::HostFiles(services, 'C'), c.left);
    EXPECT_EQ(services.ReadHostFile('C', "kvsetup.prm"), "left over");
    EXPECT_EQ(test::HostFiles(services, 'D').size(), 4u);
  }
}

TEST(CommandLine, NologoInAnyCaseSkipsUsageAndCountdown) {
  for (const char* tail : {"/nologo", "-NoLogo", "NOLOGO", "/x NOLOGO"}) {
    SCOPED_TRACE(tail);
    TestServices services(WithTail(tail));
    const std::string package = test::PatternPackage(5000);
    services.WriteHostFile('C', "KV299.EXE", test::SetupExecutable(package));
    const double start = services.clock().Peek();
    test::FilesKeptAtDeletion kept(services.files());
    const test::FilesInPlace inPlace(kept);
    // The event loop of the welcome page ends the run when the key script is used up,
    // before the commit: as a Cancel, the package copied out goes.
    EXPECT_EQ(ExitStatusOf(SetupMain), 3);
    EXPECT_TRUE(services.plainLines().empty());
    EXPECT_LT(services.clock().Peek() - start, 1.0) << "a countdown ran";
    EXPECT_TRUE(kept.Held("C:\\tobrek.pak") == package);
    EXPECT_EQ(test::HostFiles(services, 'C'), std::vector<std::string>{"KV299.EXE"});
    EXPECT_TRUE(test::AnySnapshotShows(services, "Welcome!"));
  }
}

TEST(CommandLine, MissingSetupExecutableIsReported) {
  for (const char* tail : {"", "/NOLOGO"}) {
    SCOPED_TRACE(tail);
    TestServices services(WithTail(tail));
    services.WriteHostFile('C', "SUB/KV299.EXE", "not in the current directory");
    EXPECT_EQ(ExitStatusOf(SetupMain), 1);
    // The root keeps its backslash, so the colon that closes the line comes right after it.
    EXPECT_EQ(services.plainLines(), MissingLines({"KV299.EXE is not in C:\\:"}));
    EXPECT_FALSE(services.text().ModeSet()) << "the console was drawn";
  }
}

// The folder is the DOS current directory; one too long for a line is cut at the
// screen's 80 columns, and no line is longer.
TEST(CommandLine, MissingSetupExecutableNamesTheCurrentFolder) {
  // 65 characters. Behind "KV299.EXE is not in " (20) and with the closing colon that would make
  // 86, more than a line holds, so the folder goes on a line of its own, where it takes 66.
  const std::string deep = "C:\\FOLDER01\\FOLDER02\\FOLDER03\\FOLDER04\\FOLDER05\\FOLDER06\\FOLDER07";
  const std::string deeper = deep + "\\FOLDER08\\FOLDER09";  // 83 characters
  // The folders leave out "C:\", as they are made from the root, which is current at first. The
  // longest path splits into 80 characters and the 3 left over, so its last line is "R09:".
  const struct {
    const char* name;
    std::string folder;  // below C:, made and made current
    std::vector<std::string> lines;
  } cases[] = {
      {"one folder down", "SETUP", MissingLines({"KV299.EXE is not in C:\\SETUP:"})},
      {"a path that fills a line", deep.substr(3), MissingLines({"KV299.EXE is not in", deep + ":"})},
      {"a path longer than a line", deeper.substr(3),
       MissingLines({"KV299.EXE is not in", deeper.substr(0, 80), deeper.substr(80) + ":"})},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    TestServices services;
    services.WriteHostFile('C', "KV299.EXE", "in the root, not in the current directory");
    for (std::size_t end = 0; end != std::string::npos;) {  // each folder of the path in turn
      // The search starts one past the last backslash, so FOLDER01\FOLDER02\... is cut at 8, then
      // at 17, and a parent is made before its child. With no backslash left, end is npos: substr
      // then gives the whole path, and the loop ends after that folder.
      end = test.folder.find('\\', end + 1);
      services.files().MakeDirectory(test.folder.substr(0, end));
    }
    services.files().ChangeDirectory(test.folder);
    EXPECT_EQ(ExitStatusOf(SetupMain), 1);
    EXPECT_EQ(services.plainLines(), test.lines);
    for (const std::string& line : services.plainLines()) EXPECT_LE(line.size(), 80u) << line;
  }
}

// Every end before the wizard, through the program's entry: a failure the program
// reports in its own words is status 1, the usage the user asked for is 0.
TEST(ExitStatus, OfEveryEndOfTheStartup) {
  struct Case {
    const char* name;
    const char* readOnly;
    const char* tail;
    const char* setupExecutable;  // nullptr: none
    const char* stateFile;        // nullptr: none
    int status;
  };
  // Must outlive the table, whose cases keep the pointer from c_str() and not a copy.
  const std::string exe = test::SetupExecutable(test::Pattern(4000));
  const Case cases[] = {
      {"usage", "", "/?", exe.c_str(), nullptr, 0},
      {"no writable drive", "C", "", exe.c_str(), nullptr, 1},
      {"setup executable missing", "", "", nullptr, nullptr, 1},
      {"copy out of a setup executable too short", "", "/NOLOGO", "MZ", nullptr, 1},
      {"broken StateFile", "", "", nullptr, "C:\\KV\\\r\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestServicesOptions options = WithTail(c.tail);
    options.readOnlyDrives = c.readOnly;
    options.keys = "Enter";  // closes a box
    TestServices services(options);
    if (c.setupExecutable) services.WriteHostFile('C', "KV299.EXE", c.setupExecutable);
    if (c.stateFile) services.WriteHostFile('C', "kvsetup.ins", c.stateFile);
    EXPECT_EQ(ExitStatusOf(SetupMain), c.status);
  }
}

TEST(WorkDriveProbe, TakesTheFirstWritableDriveFromC) {
  struct Case {
    const char* drives;
    const char* readOnly;
    const char* packagePath;
    const char* installDir;
  };
  const Case cases[] = {
      {"C", "", "C:\\tobrek.pak", "C:\\KV"},
      {"CDE", "CD", "E:\\tobrek.pak", "E:\\KV"},
      {"DEF", "", "D:\\tobrek.pak", "D:\\KV"},
      {"ACZ", "C", "Z:\\tobrek.pak", "Z:\\KV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drives);
    TestServicesOptions options;
    options.drives = c.drives;
    options.readOnlyDrives = c.readOnly;
    TestServices services(options);
    SetupRun setup;
    InitializeSetup(setup);
    EXPECT_EQ(setup.run.package.path, c.packagePath);
    EXPECT_EQ(setup.run.WorkDrive(), std::string(c.packagePath, 2));
    EXPECT_EQ(setup.run.WorkDriveRoot(), std::string(c.packagePath, 3));
    EXPECT_EQ(forms::GetText(page_name::kDirectory, control_name::kInstallDir), c.installDir);
    for (const char letter : std::string(c.drives)) {
      EXPECT_TRUE(test::HostFiles(services, letter).empty()) << letter << ": the probe left a file";
    }
  }
}

TEST(WorkDriveProbe, ExistingProbeFileIsOverwrittenAndDeleted) {
  TestServices services;
  services.WriteHostFile('C', "KVSETUP.TMP", "left from before");
  SetupRun setup;
  InitializeSetup(setup);
  EXPECT_EQ(setup.run.package.path, "C:\\tobrek.pak");
  EXPECT_TRUE(test::HostFiles(services, 'C').empty());
}

TEST(WorkDriveProbe, NoWritableDriveFromCPrintsThePrivilegeText) {
  struct Case {
    const char* drives;
    const char* readOnly;
  };
  for (const Case& c : {Case{"C", "C"}, Case{"AB", ""}, Case{"ABCD", "CD"}}) {
    SCOPED_TRACE(c.drives);
    TestServicesOptions options;
    options.drives = c.drives;
    options.readOnlyDrives = c.readOnly;
    TestServices services(options);
    EXPECT_EQ(ExitStatusOf([] {
      SetupRun setup;
      InitializeSetup(setup);
    }), 1);
    EXPECT_EQ(services.plainLines(), kPrivilegeLines);
    for (const char letter : std::string(c.drives)) EXPECT_TRUE(test::HostFiles(services, letter).empty());
  }
}

// The countdown on a drawn start-up console, its keys and clock under the test's control.
class Countdown : public ::testing::Test {
 protected:
  void Start(const std::string& keys, double clockStart = 36000.0) {
    TestServicesOptions options;
    options.keys = keys;
    options.clockStart = clockStart;
    services_ = std::make_unique<TestServices>(options);
    SetTextMode();
    SetColor(15, 1);
    Locate(25, 1);
    PrintText(std::string(80, ' '), false);
    start_ = services_->clock().Peek();
    f4Pressed_ = RunF4Countdown();
  }

  // Every clock read and every empty key poll moves the virtual clock one tick, so a
  // countdown second lasts a little longer than a second here.
  static constexpr double kTenSecondsAtMost = 11.5;

  // The clock counts the seconds of the day and drops back to 0 at midnight. Started at 86399.5
  // and read at 10.2, the result is 10.2 + 86400 - 86399.5 = 10.7. This holds for spans shorter
  // than a day.
  double Elapsed() const {
    const double now = services_->clock().Peek();
    return now >= start_ ? now - start_ : now + 86400.0 - start_;
  }

  // The row is padded, so "9)" and "9) " give the same result. The blank matters on the screen:
  // "9)" drawn over "10)" without it would leave "9))", which does not match this row.
  static std::string StatusRow(const std::string& counterText) {
    std::string row = " " + kPrompt + counterText;
    row.resize(80, ' ');
    return row;
  }

  std::unique_ptr<TestServices> services_;
  double start_ = 0;
  bool f4Pressed_ = false;
};

TEST_F(Countdown, CountsDownWithABlankAfterOneDigit) {
  Start("snap wait:1.5 snap wait:9 snap");
  const auto& shots = services_->snapshots();
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(shots[0][24], StatusRow("10)"));
  EXPECT_EQ(shots[1][24], StatusRow("9) "));
  EXPECT_EQ(shots[2][24], StatusRow("1) "));
  EXPECT_EQ(services_->ScreenRows()[24], StatusRow("1) "));
  EXPECT_GE(Elapsed(), 10.0);
  EXPECT_LT(Elapsed(), kTenSecondsAtMost);
  EXPECT_FALSE(f4Pressed_);
}

TEST_F(Countdown, KeyNameStandsOutInYellowOnTheBlueStatusLine) {
  Start("");
  const TextScreen& text = services_->text();
  // At() counts columns from 0, so 7 and 8 are the F and the 4 behind " Press ". 0x1E is yellow
  // (14) on blue.
  for (int col = 1; col <= 78; ++col) {
    const std::uint8_t expected = (col == 7 || col == 8) ? 0x1E : 0x1F;
    EXPECT_EQ(text.At(24, col).attr, expected) << "column " << col + 1;
  }
  EXPECT_EQ(text.At(24, 0).attr, 0x1F);
  // The colour has to be back at white on blue, or the next text printed would come out yellow.
  EXPECT_EQ(text.Foreground(), 15);
  EXPECT_EQ(text.Background(), 1);
}

TEST_F(Countdown, F4InTheThirdSecondStopsItWithinThatSecond) {
  Start("wait:2.5 F4 wait:1 snap");
  EXPECT_TRUE(f4Pressed_);
  EXPECT_GE(Elapsed(), 2.5);
  EXPECT_LT(Elapsed(), 3.0);
  EXPECT_EQ(services_->ScreenRows()[24], StatusRow("8) "));
}

TEST_F(Countdown, OtherKeysChangeNothing) {
  Start("wait:0.5 \"a\" wait:1 F5 Esc wait:1 Enter C-F4 wait:2 \"x\"");
  EXPECT_FALSE(f4Pressed_);
  EXPECT_GE(Elapsed(), 10.0);
  EXPECT_LT(Elapsed(), kTenSecondsAtMost);
  EXPECT_EQ(services_->ScreenRows()[24], StatusRow("1) "));
}

TEST_F(Countdown, SecondsThatSpanMidnightStillLastOneSecond) {
  Start("", 86399.5);
  EXPECT_GE(Elapsed(), 10.0);
  EXPECT_LT(Elapsed(), kTenSecondsAtMost);

  Start("wait:3.2 F4", 86398.0);
  EXPECT_TRUE(f4Pressed_);
  EXPECT_GE(Elapsed(), 3.2);
  EXPECT_LT(Elapsed(), 4.0);
}

TEST(StartupConsole, LoadingTextThenCountdownThenCopy) {
  TestServicesOptions options;
  options.keys = "snap";
  TestServices services(options);
  // A package with the logo, so that the run goes on past the copy to the welcome
  // page, where the script ends.
  const std::string package =
      test::LayOutPackage({{"0TOBREK.GIF", test::ReadFile(std::string(KV_SOURCE_DIR) + "/release/files/TOBREK.GIF")}});
  services.WriteHostFile('C', "KV299.EXE", test::SetupExecutable(package));
  const double start = services.clock().Peek();
  test::FilesKeptAtDeletion kept(services.files());
  const test::FilesInPlace inPlace(kept);
  EXPECT_EQ(ExitStatusOf(SetupMain), 3);
  EXPECT_TRUE(AnySnapshotShows(services, "Welcome!")) << "the run did not reach the welcome page";

  const auto& shots = services.snapshots();
  ASSERT_GE(shots.size(), 1u);
  std::string loading = std::string(30, ' ') + "Loading; please wait...";
  loading.resize(80, ' ');
  EXPECT_EQ(shots[0][22], loading);
  for (int row = 0; row < 24; ++row) {
    if (row != 22) {
      EXPECT_EQ(shots[0][row], std::string(80, ' ')) << "row " << row + 1;
    }
  }
  EXPECT_NE(shots[0][24].find(kPrompt + "10)"), std::string::npos) << shots[0][24];
  EXPECT_GE(services.clock().Peek() - start, 10.0);
  // The script ends before the commit: the package copied out goes, as by Cancel.
  EXPECT_TRUE(kept.Held("C:\\tobrek.pak") == package);
  EXPECT_EQ(test::HostFiles(services, 'C'), std::vector<std::string>{"KV299.EXE"});
  EXPECT_TRUE(services.plainLines().empty());
}

}  // namespace
}  // namespace kv
