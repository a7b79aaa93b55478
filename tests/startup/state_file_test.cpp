// The StateFile as the first run of an upgrade writes it and the second reads it back:
// its exact lines, a rewrite, a write that fails, and every file the reader refuses.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "failing_text_files.h"
#include "shared/run_context.h"
#include "shared/state_file.h"
#include "shared/unattended.h"
#include "startup_fixture.h"

namespace kv {
namespace {

using test::TestServices;
using Checks = std::array<int, 6>;  // the file's order: three components, show issues, two environments

SetupAnswers AnswersOf(const Checks& values) {
  SetupAnswers answers;
  answers.mainProgram = values[0] != 0;
  answers.internetUtilities = values[1] != 0;
  answers.htmlSamples = values[2] != 0;
  answers.showIssues = values[3] != 0;
  answers.windows = values[4] != 0;
  answers.os2 = values[5] != 0;
  return answers;
}

// The wizard's pages on drive C as work drive, the directory page confirmed.
class StateFileTest : public ::testing::Test {
 protected:
  // A test that needs other options calls Start again, which replaces the services made here.
  void SetUp() override { Start(test::TestServicesOptions{}); }

  void Start(const test::TestServicesOptions& options) {
    // The new TestServices is built before the assignment destroys the old one, so on a second
    // Start both exist for a moment.
    services_ = std::make_unique<TestServices>(options);
    // The drive of this path decides where the StateFile goes, C: here. Start sets it on each
    // call, so a test that wants another package path must assign it after Start. The other fields
    // of run_ are left as they were.
    run_.package.path = "C:\\tobrek.pak";
  }

  // The StateFile for the directory C:\KV\ confirmed with D: current.
  void Save(const Checks& checks, const char* dir = "C:\\KV\\", const char* drive = "D:") {
    SaveSetupState(run_, SetupState{TargetDir::FromSaved(dir), drive, AnswersOf(checks)});
  }

  // Reads the bytes as they lie on the host, so the expectations see the CR LF ends and the blanks
  // that a reader of lines would strip.
  std::string StateFileBytes() const { return services_->ReadHostFile('C', "kvsetup.ins"); }
  // Asks the host's file system directly, so the answer does not depend on a FailingTextFiles that
  // is in place at the time.
  bool StateFileExists() const { return std::filesystem::exists(services_->DriveDir('C') / "kvsetup.ins"); }

  std::unique_ptr<TestServices> services_;
  // GoogleTest builds a fresh fixture for each TEST_F, so nothing set here passes from one test to
  // the next. The cases looped over inside one test do share it, along with the files on the
  // drives.
  RunContext run_;
};

TEST_F(StateFileTest, EightLinesWithCheckBoxValuesAsSignDigitBlank) {
  struct Case {
    const char* name;
    Checks checks;
    const char* numberLines;
  };
  // A number line is five bytes: a blank where a minus would stand, the digit, a blank, CR and LF.
  // The last case is the one here that tells the two environments apart; in the others both have
  // the same value, and swapping their lines would go unnoticed.
  const Case cases[] = {
      {"components 1 and 2 clear, 3 and the issues ticked", {0, 0, 1, 1, 0, 0},
       " 0 \r\n 0 \r\n 1 \r\n 1 \r\n 0 \r\n 0 \r\n"},
      {"after Typical", {1, 1, 1, 0, 1, 1}, " 1 \r\n 1 \r\n 1 \r\n 0 \r\n 1 \r\n 1 \r\n"},
      {"all clear", {0, 0, 0, 0, 0, 0}, " 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n"},
      {"only the last", {0, 0, 0, 0, 0, 1}, " 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 1 \r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Save(c.checks);
    // The cases write over one another's file, so each comparison of the whole content also shows
    // that nothing of the case before is left.
    EXPECT_EQ(StateFileBytes(), std::string("C:\\KV\\\r\nD:\r\n") + c.numberLines);
  }
}

TEST_F(StateFileTest, ARewriteReplacesTheEarlierFile) {
  // The first directory has 22 characters and the second, C:\KV\, has 6, while all other lines are
  // equally long. The first file is therefore 16 bytes longer, and a rewrite that did not cut the
  // old content off would leave 16 bytes of it at the end.
  Save({1, 1, 1, 1, 1, 1}, "C:\\A\\LONGER\\DIRECTORY\\");
  Save({1, 0, 0, 1, 0, 1});
  EXPECT_EQ(StateFileBytes(), "C:\\KV\\\r\nD:\r\n 1 \r\n 0 \r\n 0 \r\n 1 \r\n 0 \r\n 1 \r\n");
}

TEST_F(StateFileTest, WrittenToTheWorkDriveRootWhateverTheCurrentDirectory) {
  test::TestServicesOptions options;
  options.drives = "CD";
  // Must come before the package path is set, since Start puts that back to drive C.
  Start(options);
  run_.package.path = "D:\\tobrek.pak";
  // Writing the file also gives drive C the directory SETUP, which the next line makes current.
  services_->WriteHostFile('C', "SETUP/KV299.EXE", "x");
  // With the current directory on another drive and below its root, a StateFile opened by its bare
  // name would not land in the root of D:.
  services_->files().ChangeDirectory("C:\\SETUP");
  Save({1, 0, 1, 0, 1, 0});
  EXPECT_EQ(services_->ReadHostFile('D', "kvsetup.ins"), "C:\\KV\\\r\nD:\r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n");
  // The full listing of drive C shows that no second copy was left there, neither in the root nor
  // in SETUP.
  EXPECT_EQ(test::HostFiles(*services_, 'C'), (std::vector<std::string>{"SETUP", "SETUP/KV299.EXE"}));
}

// The deepest directory DOS can still make the whole tree in: "\QUEUE\AFIXCTRL" below
// it takes it to DOS's 64 characters.
TEST_F(StateFileTest, WhatIsWrittenIsReadBack) {
  // The length adds up as follows: "C:\" has 3 characters, five levels of 9 with their backslashes
  // make 48, and "DDD\" makes 52. Without the "C:" that is 50, and the 14 of "QUEUE\AFIXCTRL"
  // bring it to 64. The refused case "too deep for DOS" is one character longer.
  std::string dir = "C:\\";
  for (int level = 1; level <= 5; ++level) dir += "LEVEL00" + std::to_string(level) + "\\";
  dir += "DDD\\";
  // An ASSERT, not an EXPECT: if the sum is off, the directory is no longer the limit case and the
  // rest of the test would prove nothing about it.
  ASSERT_EQ(dir.size() - 2 + std::string("QUEUE\\AFIXCTRL").size(), 64u);
  // The second set is the opposite of the first in all six places, so each answer is read back
  // once ticked and once clear. An answer that is stuck at one value, or swapped with one that
  // differs from it, shows up.
  for (const Checks& checks : {Checks{0, 1, 1, 0, 0, 1}, Checks{1, 0, 0, 1, 1, 0}}) {
    Save(checks, dir.c_str(), "E:");
    const SetupState state = ReadStateFile(run_);
    EXPECT_EQ(state.targetDir.WithBackslash(), dir);
    EXPECT_EQ(state.currentDrive, "E:");
    EXPECT_EQ(state.answers, AnswersOf(checks));
  }
}

TEST_F(StateFileTest, AWriteThatFailsHalfWayLeavesNoStateFile) {
  // A complete earlier file is there first. Once the new file has been opened for writing its
  // content is lost, so after the failure neither the old file nor a part of the new one may
  // remain.
  services_->WriteHostFile('C', "kvsetup.ins", "C:\\OLD\\\r\nC:\r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n");
  // The 4 lets four lines through before the writes fail, so the directory, the drive and two
  // numbers are out and four numbers are missing.
  test::FailingTextFiles failing(services_->files(), "C:\\kvsetup.ins", test::FailingTextFiles::Fail::kWrites, 4);
  // Declared after `failing`, so it is destroyed first and does not outlive the object it refers
  // to.
  test::FilesInPlace inPlace(failing);
  try {
    Save({1, 1, 1, 1, 1, 1});
    // ADD_FAILURE records the failure and goes on, so the check for a leftover file below still
    // runs.
    ADD_FAILURE() << "the failed write was not reported";
  } catch (const DosError& error) {
    // The search minds the case: the error of the write names the file in capitals, whereas the
    // reader's faults spell it C:\kvsetup.ins.
    EXPECT_NE(std::string(error.what()).find("KVSETUP.INS"), std::string::npos) << error.what();
  }
  // GoogleTest evaluates the streamed text only when the expectation fails, so the file is not
  // read when it is absent, as it should be.
  EXPECT_FALSE(StateFileExists()) << "a StateFile cut short stayed: " << StateFileBytes();
}

TEST_F(StateFileTest, ARefusedOpenKeepsTheEarlierFile) {
  const std::string earlier = "C:\\OLD\\\r\nC:\r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n";
  services_->WriteHostFile('C', "kvsetup.ins", earlier);
  // Without the owner's write permission the open itself is refused, before a byte of the old
  // content is touched. This is the counterpart of the test above: clean-up after a failure may
  // remove a file that the write had begun, but not one it could not open.
  std::filesystem::permissions(services_->DriveDir('C') / "kvsetup.ins", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  EXPECT_THROW(Save({1, 1, 1, 1, 1, 1}), DosError);
  EXPECT_EQ(StateFileBytes(), earlier);
}

// Any value in the written form is taken, and counts as the pages count it: a
// component and "show issues" at 1 only, an environment at anything but 0.
// Read as a line reader reads it: empty lines after the eighth are none, and a number
// line is its number with the blanks around it stripped. Line 1 is resolved as DOS
// resolves it.
TEST_F(StateFileTest, ReaderTakesWhatTheFormAllows) {
  struct Case {
    const char* name;
    std::string bytes;
    Checks checks;
    const char* dir = "C:\\KV\\";
  };
  const std::string head = "C:\\KV\\\r\nD:\r\n";
  const Case cases[] = {
      {"CR LF lines", head + " 1 \r\n 0 \r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n", {1, 0, 1, 0, 1, 0}},
      {"a directory without a drive", "\\KV\\\r\nD:\r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n", {1, 0, 1, 0, 1, 0}},
      {"lone LF lines", "C:\\KV\\\nD:\n 0 \n 1 \n 0 \n 1 \n 0 \n 1 \n", {0, 1, 0, 1, 0, 1}},
      {"no line end after the last", head + " 1 \r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n 1 ", {1, 1, 1, 1, 1, 1}},
      {"negative and wider numbers", head + "-1 \r\n 32767 \r\n-32768 \r\n 0 \r\n-0 \r\n 10 \r\n",
       {0, 0, 0, 0, 0, 1}},
      {"wider numbers for the environments", head + " 1 \r\n 2 \r\n 1 \r\n 2 \r\n-1 \r\n 7 \r\n",
       {1, 0, 1, 0, 1, 1}},
      {"an empty line after the last", head + " 1 \r\n 0 \r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n\r\n", {1, 0, 1, 0, 1, 0}},
      {"empty lines after the last, mixed ends", head + " 1 \r\n 0 \r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n\r\n\n\r",
       {1, 0, 1, 0, 1, 0}},
      {"numbers without blanks", head + "1\r\n0\r\n1\r\n1\r\n-1\r\n0\r\n", {1, 0, 1, 1, 1, 0}},
      {"numbers with more blanks", head + "  1\r\n1  \r\n   0   \r\n 12\r\n-32768\r\n 007 \r\n",
       {1, 1, 0, 0, 1, 1}},
      {"a level \"..\" resolved", "C:\\OLD\\..\\KV\\.\\\r\nD:\r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n",
       {1, 0, 1, 0, 1, 0}},
      {"the names' case kept", "c:\\kv\\\r\nD:\r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n", {1, 0, 1, 0, 1, 0}, "C:\\kv\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The bytes go straight to the host drive and not through SaveSetupState, which would not
    // produce most of these forms.
    services_->WriteHostFile('C', "kvsetup.ins", c.bytes);
    const SetupState state = ReadStateFile(run_);
    EXPECT_EQ(state.targetDir.WithBackslash(), c.dir);
    EXPECT_EQ(state.currentDrive, "D:");
    EXPECT_EQ(state.answers, AnswersOf(c.checks));
  }
}

TEST_F(StateFileTest, ReaderRefusesAFileItDidNotWrite) {
  struct Case {
    const char* name;
    std::string bytes;
    // The text after the "C:\kvsetup.ins: " that the comparison below puts in front.
    const char* fault;
  };
  // `head` and `numbers` together make a valid file, so a case built from them is refused for the
  // one part it changes.
  const std::string head = "C:\\KV\\\r\nD:\r\n";
  const std::string numbers = " 1 \r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n";
  // Several cases sit just past a limit: "C:\" and 258 letters make 261 characters against 260,
  // and 32768 and -32769 are one beyond the 16-bit range. The 9000 bytes are also a single
  // overlong line, yet the fault names the size, so that is checked first. A bad number is quoted
  // with its blanks, unstripped. In the deepest path, 51 characters after the drive and 14 for the
  // subdirectory make 65.
  const Case cases[] = {
      {"empty", "", "the file has 0 lines, not the 8 of a resume file."},
      {"seven lines", head + " 1 \r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n", "the file has 7 lines, not the 8 of a resume file."},
      {"nine lines", head + numbers + "C:\\\r\n", "the file has more than the 8 lines of a resume file."},
      {"a ninth line after empty ones", head + numbers + "\r\n\r\nC:\\\r\n",
       "the file has more than the 8 lines of a resume file."},
      {"a path too long", "C:\\" + std::string(258, 'X') + "\r\nD:\r\n" + numbers,
       "line 1 is longer than 260 characters."},
      {"far too big", std::string(9000, 'x'), "the file is 9000 bytes long, too long for a resume file."},
      {"a plus sign", head + " 1 \r\n 1 \r\n 1 \r\n 1 \r\n+1 \r\n 1 \r\n", "line 7 is not a check-box value: \"+1 \"."},
      {"a word", head + " 1 \r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n yes \r\n", "line 8 is not a check-box value: \" yes \"."},
      {"no digits", head + "  \r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n", "line 3 is not a check-box value: \"  \"."},
      {"beyond 16 bits", head + " 32768 \r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n",
       "line 3 is not a check-box value: \" 32768 \"."},
      {"a minus alone", head + " - \r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n", "line 3 is not a check-box value: \" - \"."},
      {"a blank after the minus", head + "- 1\r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n",
       "line 3 is not a check-box value: \"- 1\"."},
      {"below 16 bits", head + "-32769\r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n",
       "line 3 is not a check-box value: \"-32769\"."},
      {"many digits", head + " 1000000000000000000001 \r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n",
       "line 3 is not a check-box value: \" 1000000000000000000001 \"."},
      {"a tab", head + "\t1\r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n", "line 3 is not a check-box value: \"\t1\"."},
      {"two numbers", head + " 1 0 \r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n",
       "line 3 is not a check-box value: \" 1 0 \"."},
      // Line 1 as the directory page confirms a directory, or the run would write
      // into the current folder or glue names onto the directory's.
      {"an empty first line", "\r\nD:\r\n" + numbers, "line 1 names no installation directory."},
      {"no backslash at its end", "C:\\KV\r\nD:\r\n" + numbers, "line 1, \"C:\\KV\", does not end in a backslash."},
      // Or a directory that no start could ever install to: the file is broken.
      {"not a DOS path", "C:\\TOO LONG NAME\\\r\nD:\r\n" + numbers,
       "line 1, \"C:\\TOO LONG NAME\\\", is no directory to install to: \"TOO LONG NAME\" holds a blank, which "
       "DOS does not allow in a name."},
      {"a name too long", "C:\\FIDONETMAILER\\\r\nD:\r\n" + numbers,
       "line 1, \"C:\\FIDONETMAILER\\\", is no directory to install to: \"FIDONETMAILER\" has more than 8 "
       "characters (a DOS name has at most 8, then a dot and at most 3 more)."},
      {"no drive letter", "1:\\KV\\\r\nD:\r\n" + numbers,
       "line 1, \"1:\\KV\\\", is no directory to install to: \"1:\" names no drive (a drive is a letter from A to "
       "Z and a colon)."},
      {"a device", "C:\\NUL\\\r\nD:\r\n" + numbers,
       "line 1, \"C:\\NUL\\\", is no directory to install to: \"NUL\" is the name of the DOS device NUL, which no "
       "file or directory can have."},
      {"a device below", "C:\\KV\\CON\\\r\nD:\r\n" + numbers,
       "line 1, \"C:\\KV\\CON\\\", is no directory to install to: \"CON\" is the name of the DOS device CON, which "
       "no file or directory can have."},
      {"a device with an extension", "C:\\COM1.TXT\\\r\nD:\r\n" + numbers,
       "line 1, \"C:\\COM1.TXT\\\", is no directory to install to: \"COM1.TXT\" is the name of the DOS device COM1, "
       "which no file or directory can have."},
      {"above the root", "C:\\..\\KV\\\r\nD:\r\n" + numbers,
       "line 1, \"C:\\..\\KV\\\", is no directory to install to: its \"..\" leads above the root of drive C:."},
      {"an empty level", "C:\\KV\\\\X\\\r\nD:\r\n" + numbers,
       "line 1, \"C:\\KV\\\\X\\\", is no directory to install to: it has an empty level (two backslashes in a row)."},
      {"too deep for DOS", "C:\\" + std::string(8, 'A') + "\\" + std::string(8, 'B') + "\\" + std::string(8, 'C') +
                               "\\" + std::string(8, 'D') + "\\" + std::string(8, 'E') + "\\XXXX\\\r\nD:\r\n" + numbers,
       "line 1, \"C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\XXXX\\\", is no directory to install to: it is "
       "too deep for DOS, which holds at most 64 characters of a directory's path after the drive: its "
       "subdirectory QUEUE\\AFIXCTRL would take 65."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    services_->WriteHostFile('C', "kvsetup.ins", c.bytes);
    // Only a StateFileFault is caught. An exception of another type leaves the test body, which
    // GoogleTest reports as a failure, and the cases after it do not run.
    try {
      ReadStateFile(run_);
      ADD_FAILURE() << "the file was taken";
    } catch (const StateFileFault& fault) {
      EXPECT_EQ(std::string(fault.what()), std::string("C:\\kvsetup.ins: ") + c.fault);
    }
    EXPECT_EQ(services_->ReadHostFile('C', "kvsetup.ins"), c.bytes) << "the reader changed the file";
  }
}

// The record beside the StateFile, read as the StateFile is; one this program could
// not have written counts as none, and the file is left as it is.
TEST_F(StateFileTest, DecisionRecordOrNone) {
  struct Case {
    const char* name;
    std::string bytes;
    // std::nullopt stands for a record that counts as none. It differs from RunDecisions{false,
    // false, {}, {}}, which is a valid record of two zeros.
    std::optional<RunDecisions> decisions;
  };
  const Case cases[] = {
      {"as written", " 1 \r\n 0 \r\n", RunDecisions{true, false, {}, {}}},
      {"without blanks, no end", "0\r\n1", RunDecisions{false, true, {}, {}}},
      {"empty lines after", " 0 \r\n 0 \r\n\r\n\n", RunDecisions{false, false, {}, {}}},
      // The digest of the package the run checked, after the two numbers.
      {"with a digest", " 1 \r\n 0 \r\n0123456789ABCDEF\r\n", RunDecisions{true, false, 0x0123456789ABCDEFu, {}}},
      {"a digest with blanks around, empty lines after", " 0 \r\n 1 \r\n FFFFFFFFFFFFFFFF \r\n\r\n",
       RunDecisions{false, true, ~std::uint64_t{0}, {}}},
      {"a digest of 15 digits", " 1 \r\n 0 \r\n0123456789ABCDE\r\n", std::nullopt},
      {"a digest of 17 digits", " 1 \r\n 0 \r\n0123456789ABCDEF0\r\n", std::nullopt},
      {"a digest in lower case", " 1 \r\n 0 \r\n0123456789abcdef\r\n", std::nullopt},
      {"a digest that is no number", " 1 \r\n 0 \r\n0123456789ABCDEG\r\n", std::nullopt},
      // The run's mode after the digest (or "-" for none), then its log.
      {"an unattended run's mode after the digest", " 1 \r\n 0 \r\n0123456789ABCDEF\r\n 1 \r\n",
       RunDecisions{true, false, 0x0123456789ABCDEFu, RunDecisions::SecondRun{true, false, ""}}},
      {"no digest, the mailer started, a log", " 0 \r\n 0 \r\n-\r\n 3 \r\nC:\\NODES\\RUN.LOG\r\n\r\n",
       RunDecisions{false, false, {}, RunDecisions::SecondRun{true, true, "C:\\NODES\\RUN.LOG"}}},
      {"a person's run and its log", " 1 \r\n 1 \r\n0123456789ABCDEF\r\n 0 \r\nD:\\UPGRADE.LOG\r\n",
       RunDecisions{true, true, 0x0123456789ABCDEFu, RunDecisions::SecondRun{false, false, "D:\\UPGRADE.LOG"}}},
      {"a mode that is none of 0, 1 and 3", " 1 \r\n 0 \r\n-\r\n 2 \r\n", std::nullopt},
      {"\"-\" without a mode", " 1 \r\n 0 \r\n-\r\n", std::nullopt},
      {"a line after the log", " 1 \r\n 0 \r\n-\r\n 1 \r\nA.LOG\r\nmore\r\n", std::nullopt},
      {"an empty line inside", " 1 \r\n 0 \r\n-\r\n\r\n 1 \r\n", std::nullopt},
      {"the digest first", "0123456789ABCDEF\r\n 1 \r\n 0 \r\n", std::nullopt},
      {"empty", "", std::nullopt},
      {"one line", " 1 \r\n", std::nullopt},
      {"a third line", " 1 \r\n 0 \r\nmore\r\n", std::nullopt},
      {"not 0 or 1", " 1 \r\n 2 \r\n", std::nullopt},
      {"a word", " 1 \r\nyes\r\n", std::nullopt},
      {"a line too long", " 1 \r\n" + std::string(300, ' ') + "1\r\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    services_->WriteHostFile('C', "kvsetup.dec", c.bytes);
    EXPECT_EQ(ReadRunDecisions(run_), c.decisions);
    EXPECT_EQ(services_->ReadHostFile('C', "kvsetup.dec"), c.bytes);
  }
  // The loop leaves its last file behind, so it has to go before the case without a record can be
  // tried.
  std::filesystem::remove(services_->DriveDir('C') / "kvsetup.dec");
  EXPECT_EQ(ReadRunDecisions(run_), std::nullopt) << "no record";
}

TEST_F(StateFileTest, AFileThatCannotBeReadIsAFault) {
  // The file is valid, so the read error is the one reason left for a fault.
  services_->WriteHostFile('C', "kvsetup.ins", "C:\\KV\\\r\nD:\r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n");
  // With 0 the very first read fails; with 3 the directory, the drive and one number have already
  // been read. Both must end in the same fault, not in a state made of the lines read so far.
  for (const int linesBefore : {0, 3}) {
    SCOPED_TRACE(linesBefore);
    test::FailingTextFiles failing(services_->files(), "C:\\kvsetup.ins", test::FailingTextFiles::Fail::kReads,
                                   linesBefore);
    test::FilesInPlace inPlace(failing);
    // EXPECT_THROW checks the type alone, so the inner try compares the text.
    EXPECT_THROW(
        {
          try {
            ReadStateFile(run_);
          } catch (const StateFileFault& fault) {
            EXPECT_STREQ(fault.what(), "C:\\kvsetup.ins: the file cannot be read: read fault.");
            // Passes the same exception on; without it EXPECT_THROW would see none and fail.
            throw;
          }
        },
        StateFileFault);
  }
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// The decision record as written, with the digest of the package the run checked
// when it had one, reads back; a record of the two lines alone, as earlier setups
// wrote it, has no digest.
TEST_F(StateFileTest, TheDecisionRecordCarriesThePackageDigest) {
  const SetupState state{TargetDir::FromSaved("C:\\KV\\"), "D:", AnswersOf({1, 1, 1, 0, 1, 1})};
  struct Case {
    const char* name;
    RunDecisions decisions;
    std::string bytes;
  };
  // A digest of 0 is still a digest and is written as sixteen zeros, while std::nullopt leaves the
  // line out. That case comes last, after longer records, so a digest line left over from the
  // commit before would show in the bytes.
  const Case cases[] = {
      {"a digest", {true, false, 0x0123456789ABCDEFu, {}}, " 1 \r\n 0 \r\n0123456789ABCDEF\r\n"},
      {"the digest 0", {false, true, 0u, {}}, " 0 \r\n 1 \r\n0000000000000000\r\n"},
      {"the highest digest", {false, false, ~std::uint64_t{0}, {}}, " 0 \r\n 0 \r\nFFFFFFFFFFFFFFFF\r\n"},
      {"no digest", {false, true, std::nullopt, {}}, " 0 \r\n 1 \r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // run_ has neither an unattended run nor a log set in this test, so no mode line follows the
    // digest.
    CommitInstallation(run_, state, c.decisions);
    EXPECT_EQ(services_->ReadHostFile('C', "kvsetup.dec"), c.bytes);
    EXPECT_EQ(ReadRunDecisions(run_), c.decisions);
  }
}

// The commit of an unattended run, or of a person's run with a log, records the mode
// and the log for the second run, with or without a digest before them; it reads back
// as the run was. A person's run without a log records neither.
TEST_F(StateFileTest, TheRecordCarriesTheRunsModeAndLog) {
  const SetupState state{TargetDir::FromSaved("C:\\KV\\"), "C:", AnswersOf({1, 1, 1, 0, 1, 1})};
  // The struct has no name, which is why the loop below takes its elements by `auto`.
  const struct {
    const char* name;
    std::optional<std::uint64_t> digest;
    bool unattended;
    bool startMailer;
    const char* log;
    std::string bytes;
  } cases[] = {
      {"unattended, a digest, no log", 0x0123456789ABCDEFu, true, false, "",
       " 0 \r\n 1 \r\n0123456789ABCDEF\r\n 1 \r\n"},
      {"unattended, no digest, the mailer, a log", std::nullopt, true, true, "C:\\RUN.LOG",
       " 0 \r\n 1 \r\n-\r\n 3 \r\nC:\\RUN.LOG\r\n"},
      {"a person's run with a log", std::nullopt, false, false, "C:\\RUN.LOG",
       " 0 \r\n 1 \r\n-\r\n 0 \r\nC:\\RUN.LOG\r\n"},
      {"a person's run without a log", 0x0123456789ABCDEFu, false, false, "", " 0 \r\n 1 \r\n0123456789ABCDEF\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // run_ lives on through the loop, so the mode and the log are both set anew for each case,
    // even where they are off or empty.
    run_.unattended = UnattendedRun{c.unattended, c.startMailer, false};
    run_.logFile = c.log;
    // The last member is left empty on purpose: the mode and log in the record come from run_, not
    // from the decisions passed in.
    CommitInstallation(run_, state, RunDecisions{false, true, c.digest, {}});
    EXPECT_EQ(services_->ReadHostFile('C', "kvsetup.dec"), c.bytes);
    std::optional<RunDecisions::SecondRun> second;
    // The condition under which a second run is recorded. A person's run with C:\RUN.LOG expects
    // {false, false, "C:\RUN.LOG"}, written as mode 0 and the log; with an empty log `second`
    // stays empty, and the file ends after the digest.
    if (c.unattended || *c.log != '\0') second = RunDecisions::SecondRun{c.unattended, c.startMailer, c.log};
    EXPECT_EQ(ReadRunDecisions(run_), (RunDecisions{false, true, c.digest, second}));
  }
}

}  // namespace
}  // namespace kv
