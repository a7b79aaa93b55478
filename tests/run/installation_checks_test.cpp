// The checks of an existing installation: the release series from the parameter
// file, the 33 file tests in their order, the warning blocks they append, and a
// parameter file too short to name everything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/installation/installation_fixture.h"
#include "shared/run_context.h"
#include "run/installation_checks.h"

namespace kv {
namespace {

using test::ParameterFile;
using test::WarningItems;

// Fixture for the tests of CheckExistingInstallation. A test lays files out on drive C, calls
// Check(), then compares the numbers of the warning blocks left in recorded_ with those the files
// should cause.
class Checks : public test::InstallationTest {
 protected:
  void SetUp() override {
    WritePackage(test::PackageWith({}));
    // All three components are chosen. The first stands for the main program files, and without it
    // no check runs.
    SetComponents(1, 1, 1);
    // The checks also need an old KV.EXE in the target directory, so a test that empties KV has to
    // write it again.
    services_.WriteHostFile('C', "KV/KV.EXE", "MZ old mailer");
  }

  // The checks on an emptied list, as a run starts them; the list they leave is
  // recorded_.warnings.
  CheckRun Check() {
    // Several tests call Check() once per case. Without this the blocks of earlier cases would
    // pile up and the exact comparisons would fail.
    recorded_.ClearWarnings();
    return CheckExistingInstallation(run_, answers_, target_, recorded_);
  }
};

TEST(VersionClass, LaterSeriesOverridesTheEarlier) {
  struct Case {
    const char* line;
    std::int16_t versionClass;
  };
  // A series 2 mark gives class 1 wherever it stands, so "2.3 after all, not 1." is 1 just as
  // "1.52 upgraded to 2.3" is. Series 1 alone gives 2. 2.99, 3.00 and an empty line give 0.
  const Case cases[] = {
      {"VERSION 2.50", 1},          {"Korvane 2.99", 0}, {"Korvane 1.52 upgraded to 2.3", 1},
      {"2.3 after all, not 1.", 1}, {"Korvane 1.", 2},   {"", 0},
      {"Korvane 2.0", 1},           {"Korvane 3.00", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(VersionClassOf(c.line), c.versionClass) << c.line;
}

TEST_F(Checks, ReleaseTestAppendsTheWarningOfTheSeries) {
  struct Case {
    const char* firstLine;  // nullptr: no parameter file
    std::vector<int> warnings;
  };
  // Class 1 leads to block 13, class 2 to block 12 and class 0 to none. A missing file has a block
  // of its own, 11.
  const Case cases[] = {
      {"VERSION 2.50", {13}},
      {"Korvane 2.99", {}},
      {"Korvane 1.52, then 2.3", {13}},
      {"Korvane 1.52", {12}},
      {nullptr, {11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstLine ? c.firstLine : "no parameter file");
    // The file of the case before must go, or the nullptr case would still find one. Removing a
    // file that is not there is no error.
    std::filesystem::remove(services_.DriveDir('C') / "KV" / "korvane.prm");
    if (c.firstLine) services_.WriteHostFile('C', "KV/korvane.prm", ParameterFile(c.firstLine));
    SetComponents(1, 1, 1);
    const CheckRun run = Check();
    EXPECT_EQ(RecordedWarningBlocks(), c.warnings);
    // LastWarning is the number of the block appended last, 0 when there is none.
    EXPECT_EQ(run.LastWarning, c.warnings.empty() ? 0 : c.warnings.back());
    // Without a parameter file the main program files count as not chosen; the
    // result says so, and the answers given stay as they were.
    EXPECT_EQ(run.noParameterFile, c.firstLine == nullptr);
    EXPECT_TRUE(answers_.mainProgram);
    EXPECT_EQ(run.PrmLine6Dir, c.firstLine ? "C:\\KV\\AREAS\\" : "");
  }
}

TEST_F(Checks, EachWarningIsItsTextThenItsNumberThenAnEmptyItem) {
  services_.WriteHostFile('C', "KV/korvane.prm", ParameterFile("VERSION 2.50"));
  services_.WriteHostFile('C', "KV/RURIDE.NLG", "");
  Check();
  // The release test comes before the file tests, so block 13 precedes the 9 that RURIDE.NLG
  // causes.
  std::vector<std::string> expected = WarningItems(13);
  for (const std::string& item : WarningItems(9)) expected.push_back(item);
  EXPECT_EQ(recorded_.warnings, expected);
  // The texts were read from the work-drive root and are gone from it again.
  EXPECT_EQ(HostNames('X', ""), std::vector<std::string>{"tobrek.pak"});
}

TEST_F(Checks, AllThirtyThreeTestsRunInTheirOrder) {
  services_.WriteHostFile('C', "KV/korvane.prm", ParameterFile("Korvane 1.52"));
  // One file for each test that needs a single name. NEWS1.MSG, MAIL1.MSG, STSMAIL.MSG and REPLIES
  // all lead to block 18, X.KEE and X.KEY both to 20.
  for (const char* name : {"WSLOADER.EXE", "NTWSOCK.DLL", "WSOCKSQB.VXD", "COMM.CFG", "AREAS/AFIXCTRL/S-1.CTL",
                           "RURIDE.NLG", "NEWS1.MSG", "MAIL1.MSG", "STSMAIL.MSG", "REPLIES", "X.KEE", "X.KEY",
                           "RURIDE.BSY", "RURIDE.DRF"}) {
    services_.WriteHostFile('C', std::string("KV/") + name, "");
  }
  for (int digit = 0; digit <= 9; ++digit) services_.WriteHostFile('C', "KV/" + std::to_string(digit) + "X.MSG", "");
  for (int digit = 1; digit <= 9; ++digit) services_.WriteHostFile('C', "KV/SAVE-A." + std::to_string(digit), "");
  Check();
  // 12 is from the release test. The file tests follow: 6 here, 14 of block 18, 9 of block 19 and
  // the last 4, which makes 33.
  std::vector<int> expected = {12, 1, 2, 3, 4, 7, 9};
  // Count first, then value: fourteen times 18, for ten digits and four fixed names.
  expected.insert(expected.end(), 14, 18);
  expected.insert(expected.end(), 9, 19);
  for (const int n : {20, 20, 21, 22}) expected.push_back(n);
  EXPECT_EQ(RecordedWarningBlocks(), expected);
}

TEST_F(Checks, OneWarningForEveryTestThatMatches) {
  struct Case {
    const char* what;
    std::vector<const char*> files;  // below C:\KV; a name ending in / is a directory
    std::vector<int> warnings;
  };
  // Warnings count matching tests, not files: 1A.MSG and 1B.MSG satisfy the same test and give one
  // 18, while 0A.MSG and 9B.MSG satisfy two. SAVE-X.12 matches none, since the extension must be a
  // single digit.
  const Case cases[] = {
      {"two message files", {"0A.MSG", "9B.MSG"}, {18, 18}},
      {"and a file REPLIES", {"0A.MSG", "9B.MSG", "REPLIES"}, {18, 18, 18}},
      {"a directory REPLIES", {"REPLIES/"}, {}},
      {"two files of one test", {"1A.MSG", "1B.MSG"}, {18}},
      {"key files alone", {"OLD.KEY"}, {20}},
      {"key files of both kinds", {"OLD.KEY", "OLD.KEE"}, {20, 20}},
      {"save files of two digits", {"SAVE-X.1", "SAVE-X.12", "SAVE-X.3"}, {19, 19}},
      {"a message file by another name", {"A0.MSG"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(services_.DriveDir('C') / "KV");
    services_.WriteHostFile('C', "KV/KV.EXE", "MZ");
    // Release 2.99 adds no warning of its own, so the list holds file tests only.
    services_.WriteHostFile('C', "KV/korvane.prm", ParameterFile("Korvane 2.99"));
    for (const std::string file : c.files) {
      if (file.back() == '/') {
        std::filesystem::create_directories(services_.DriveDir('C') / "KV" / file);
      } else {
        services_.WriteHostFile('C', "KV/" + file, "");
      }
    }
    Check();
    EXPECT_EQ(RecordedWarningBlocks(), c.warnings);
  }
}

TEST_F(Checks, AreafixControlFilesUnderTheDirectoryOfTheSixthLine) {
  struct Case {
    const char* what;
    std::string parameterFile;
    const char* controlFile;  // on drive C
    bool found;
  };
  // A relative or empty sixth line is resolved against the current directory, here the root of
  // drive C, and not against C:\KV.
  const Case cases[] = {
      {"absolute, without a backslash", ParameterFile("2.99", "C:\\KV\\AREAS"), "KV/AREAS/AFIXCTRL/S-1.CTL", true},
      {"absolute, with a backslash", ParameterFile("2.99", "C:\\KV\\AREAS\\"), "KV/AREAS/AFIXCTRL/S-1.CTL", true},
      {"not in the target directory", ParameterFile("2.99", "C:\\KV\\AREAS"), "KV/AFIXCTRL/S-1.CTL", false},
      {"relative: to the current directory", ParameterFile("2.99", "AREAS"), "AREAS/AFIXCTRL/S-1.CTL", true},
      {"an empty sixth line: the current directory", ParameterFile("2.99", ""), "AFIXCTRL/S-1.CTL", true},
      {"three lines: the current directory", "2.99\r\nline 2\r\nline 3\r\n", "AFIXCTRL/S-1.CTL", true},
      {"another name in the folder", ParameterFile("2.99", "C:\\KV\\AREAS"), "KV/AREAS/AFIXCTRL/T-1.CTL", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A control file left by an earlier case could be found by a later one that expects nothing.
    for (const char* dir : {"KV", "AREAS", "AFIXCTRL"}) std::filesystem::remove_all(services_.DriveDir('C') / dir);
    services_.WriteHostFile('C', "KV/KV.EXE", "MZ");
    services_.WriteHostFile('C', "KV/korvane.prm", c.parameterFile);
    services_.WriteHostFile('C', c.controlFile, "");
    Check();
    EXPECT_EQ(RecordedWarningBlocks(), c.found ? std::vector<int>{7} : std::vector<int>{});
  }
}

// A parameter file the mailer left short: the lines it lacks read as empty, and
// every test still runs to the last.
TEST_F(Checks, ShortParameterFilesLetEveryTestRun) {
  struct Case {
    const char* what;
    const char* content;
    std::vector<int> warnings;
  };
  // The first line counts even without a line end, so "Korvane 1.52" still gives 12. An empty file
  // gives no release warning.
  const Case cases[] = {
      {"three lines", "Korvane 2.50\r\nline 2\r\nline 3\r\n", {13, 22}},
      {"one line without its end", "Korvane 1.52", {12, 22}},
      {"empty", "", {22}},
      {"six lines, the sixth empty", "Korvane 2.99\r\n\r\n\r\n\r\n\r\n\r\n", {22}},
  };
  // This file triggers block 22, the last test, so a 22 in each case shows that the run got to the
  // end.
  services_.WriteHostFile('C', "KV/RURIDE.DRF", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    services_.WriteHostFile('C', "KV/korvane.prm", c.content);
    const CheckRun run = Check();
    EXPECT_EQ(RecordedWarningBlocks(), c.warnings);
    EXPECT_EQ(run.PrmLine6Dir, "");
    // A file that is short or empty still counts as present.
    EXPECT_FALSE(run.noParameterFile);
  }
}

TEST_F(Checks, NoTestWithoutTheMainProgramFilesOrWithoutKvExe) {
  // Would give block 21 if the file tests ran, so an empty list shows that they were skipped.
  services_.WriteHostFile('C', "KV/RURIDE.BSY", "");
  struct Case {
    const char* what;
    int check1;
    bool kvExe;
  };
  // Each case takes away one of the two conditions and keeps the other.
  const Case cases[] = {{"main program files not chosen", 0, true}, {"no KV.EXE", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(services_.DriveDir('C') / "KV" / "KV.EXE");
    if (c.kvExe) services_.WriteHostFile('C', "KV/KV.EXE", "MZ");
    SetComponents(c.check1, 1, 1);
    const CheckRun run = Check();
    EXPECT_EQ(run.LastWarning, 0);
    EXPECT_TRUE(recorded_.warnings.empty());
    // There is no parameter file here either, yet it goes unreported: that finding belongs to the
    // skipped checks.
    EXPECT_FALSE(run.noParameterFile);
  }
}

}  // namespace
}  // namespace kv
