// A start that finds a StateFile: it takes the resume path whatever the command line
// says, and a StateFile it cannot use is said, deleted and ends the run with status 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "failing_text_files.h"
#include "package/checksum_list.h"
#include "package/package_format.h"
#include "support/packages/package_builder.h"
#include "platform/forms/forms.h"
#include "support/drives/forwarding_dos_files.h"
#include "support/drives/small_drive.h"
#include "shared/run_context.h"
#include "startup/setup_main.h"
#include "startup_fixture.h"

namespace kv {
namespace {

using test::ExitStatusOf;
using test::TestServices;
using test::TestServicesOptions;

const std::string kGoodStateFile = "C:\\KV\\\r\nD:\r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n";

const std::vector<std::string> kDeletedLines = {
    "The interrupted installation cannot be resumed; the file has been deleted,",
    "so the next start of the Setup Wizard begins afresh."};

// Starts with what a StateFile start finds: the package file of the first run on the
// work drive, and no KV299.EXE in the current directory unless asked for.
class ResumeStart : public ::testing::Test {
 protected:
  void Start(const std::string& tail, const std::string& stateFile) {
    TestServicesOptions options;
    options.commandTail = tail;
    services_ = std::make_unique<TestServices>(options);
    services_->WriteHostFile('C', "tobrek.pak", "the first run's package");
    services_->WriteHostFile('C', "kvsetup.ins", stateFile);
  }

  bool StateFileExists() const { return std::filesystem::exists(services_->DriveDir('C') / "kvsetup.ins"); }

  void MakeStateFileReadOnly() const {
    std::filesystem::permissions(services_->DriveDir('C') / "kvsetup.ins", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
  }

  // Nothing of the start-up console, the copy or the wizard happened.
  void ExpectNoStartup() const {
    EXPECT_FALSE(services_->text().ModeSet()) << "a console was drawn";
    EXPECT_TRUE(services_->snapshots().empty());
    EXPECT_EQ(services_->ReadHostFile('C', "tobrek.pak"), "the first run's package");
  }

  std::unique_ptr<TestServices> services_;
};

TEST_F(ResumeStart, BrokenStateFileIsSaidDeletedAndEndsWithStatusOne) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* fault;
  };
  const Case cases[] = {
      {"short", "C:\\KV\\\r\nD:\r\n 1 \r\n", "the file has 3 lines, not the 8 of a resume file."},
      {"empty", "", "the file has 0 lines, not the 8 of a resume file."},
      {"too long", kGoodStateFile + "C:\\KV\\\r\n", "the file has more than the 8 lines of a resume file."},
      {"a line too long", std::string(300, 'C') + "\r\nD:\r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n",
       "line 1 is longer than 260 characters."},
      {"a bad number", "C:\\KV\\\r\nD:\r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n 1 \r\nX\r\n",
       "line 8 is not a check-box value: \"X\"."},
      // A directory no start could ever install to: every start would fail alike.
      {"a device", "C:\\NUL\\\r\nD:\r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n",
       "line 1, \"C:\\NUL\\\", is no directory to install to: \"NUL\" is the name of the DOS device NUL, which no "
       "file or directory can have."},
      {"a device below", "C:\\KV\\CON\\\r\nD:\r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n",
       "line 1, \"C:\\KV\\CON\\\", is no directory to install to: \"CON\" is the name of the DOS device CON, which "
       "no file or directory can have."},
      {"a device with an extension", "C:\\COM1.TXT\\\r\nD:\r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n",
       "line 1, \"C:\\COM1.TXT\\\", is no directory to install to: \"COM1.TXT\" is the name of the DOS device COM1, "
       "which no file or directory can have."},
      {"too deep", "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\XXXX\\\r\nD:\r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n",
       "line 1, \"C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\XXXX\\\", is no directory to install to: it is "
       "too deep for DOS, which holds at most 64 characters of a directory's path after the drive: its "
       "subdirectory QUEUE\\AFIXCTRL would take 65."},
  };
  for (const char* tail : {"", "/?", "/NOLOGO"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", tail " + tail);
      Start(tail, c.bytes);
      EXPECT_EQ(ExitStatusOf(SetupMain), 1);
      std::vector<std::string> expected = {std::string("C:\\kvsetup.ins: ") + c.fault};
      expected.insert(expected.end(), kDeletedLines.begin(), kDeletedLines.end());
      EXPECT_EQ(services_->plainLines(), expected);
      EXPECT_FALSE(StateFileExists());
      ExpectNoStartup();
    }
  }
}

TEST_F(ResumeStart, UnreadableStateFileIsSaidAndDeleted) {
  Start("", kGoodStateFile);
  test::FailingTextFiles failing(services_->files(), "C:\\kvsetup.ins", test::FailingTextFiles::Fail::kReads, 2);
  test::FilesInPlace inPlace(failing);
  EXPECT_EQ(ExitStatusOf(SetupMain), 1);
  std::vector<std::string> expected = {"C:\\kvsetup.ins: the file cannot be read: read fault."};
  expected.insert(expected.end(), kDeletedLines.begin(), kDeletedLines.end());
  EXPECT_EQ(services_->plainLines(), expected);
  EXPECT_FALSE(StateFileExists());
  ExpectNoStartup();
}

// A StateFile that cannot be deleted would resume every later start again, and the
// finish could not remove it after the copy: nothing is resumed.
TEST_F(ResumeStart, ReadOnlyStateFileResumesNothing) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"good content", kGoodStateFile,
       {"The interrupted installation is not resumed: its resume file cannot be deleted.",
        "C:\\kvsetup.ins: the file is read-only.", "Make the file writable, then start the Setup Wizard again."}},
      {"broken content", "C:\\KV\\\r\n",
       {"C:\\kvsetup.ins: the file has 1 line, not the 8 of a resume file.",
        "The interrupted installation cannot be resumed, and the file cannot be deleted:",
        "C:\\kvsetup.ins: the file is read-only. Delete it, then start the Setup Wizard again."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start("", c.bytes);
    MakeStateFileReadOnly();
    EXPECT_EQ(ExitStatusOf(SetupMain), 1);
    EXPECT_EQ(services_->plainLines(), c.lines);
    EXPECT_EQ(services_->ReadHostFile('C', "kvsetup.ins"), c.bytes);
    ExpectNoStartup();
  }
}

// DOS finds normal files only: a directory of that name is no interrupted
// installation, and the start goes on as without one.
TEST_F(ResumeStart, DirectoryNamedLikeTheStateFileIsNoStateFile) {
  TestServicesOptions options;
  options.commandTail = "/?";
  services_ = std::make_unique<TestServices>(options);
  std::filesystem::create_directories(services_->DriveDir('C') / "KVSETUP.INS");
  EXPECT_EQ(ExitStatusOf(SetupMain), 0);
  ASSERT_FALSE(services_->plainLines().empty());
  EXPECT_EQ(services_->plainLines()[1], "Installs Korvane");
  EXPECT_TRUE(std::filesystem::is_directory(services_->DriveDir('C') / "KVSETUP.INS"));
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// A target directory on a full drive: every write into a file below C:\KV fails.
class FullTargetDrive final : public ForwardingDosFiles {
 public:
  explicit FullTargetDrive(DosFiles& inner) : ForwardingDosFiles(inner) {}

  FileHandle Open(std::string_view path, OpenMode mode, int recordLength) override {
    const FileHandle file = inner().Open(path, mode, recordLength);
    if (Upper(path).starts_with("C:\\KV\\")) inTarget_[file] = std::string(path);
    return file;
  }
  FileHandle CreateNew(std::string_view path, OpenMode mode) override {
    const FileHandle file = inner().CreateNew(path, mode);
    if (Upper(path).starts_with("C:\\KV\\")) inTarget_[file] = std::string(path);
    return file;
  }
  void Close(FileHandle file) override {
    inTarget_.erase(file);
    inner().Close(file);
  }
  void WriteAt(FileHandle file, std::int64_t position, const void* data, std::size_t size) override {
    if (const auto open = inTarget_.find(file); open != inTarget_.end()) {
      throw DosError(DosErrorCode::kDiskFull, open->second, "disk full");
    }
    inner().WriteAt(file, position, data, size);
  }

 private:
  std::map<FileHandle, std::string> inTarget_;
};

// Keeps the screen as it was when the first file was written into the target
// directory: what the user saw before anything was installed.
class FirstWriteScreen final : public ForwardingDosFiles {
 public:
  FirstWriteScreen(DosFiles& inner, const TestServices& services) : ForwardingDosFiles(inner), services_(services) {}

  FileHandle Open(std::string_view path, OpenMode mode, int recordLength) override {
    if (mode != OpenMode::kInput && Upper(path).starts_with("C:\\KV\\") && words.empty()) {
      words = test::ScreenWords(services_.ScreenRows());
      snapshotsBefore = services_.snapshots().size();
    }
    return inner().Open(path, mode, recordLength);
  }
  FileHandle CreateNew(std::string_view path, OpenMode mode) override {
    if (Upper(path).starts_with("C:\\KV\\") && words.empty()) {
      words = test::ScreenWords(services_.ScreenRows());
      snapshotsBefore = services_.snapshots().size();
    }
    return inner().CreateNew(path, mode);
  }

  std::string words;
  std::size_t snapshotsBefore = 0;

 private:
  const TestServices& services_;
};

// The second run of an upgrade: the migration tool has run, the installed mailer's
// settings file is in C:\KV, the first run's package file and StateFile on drive C.
class ResumedRun : public ::testing::Test {
 protected:
  // The lines after a resumed run's failure, from `row` on.
  static void ExpectResumeAdvice(const std::vector<std::string>& rows, std::size_t row) {
    ASSERT_GE(rows.size(), row + 3);
    EXPECT_EQ(test::TrimRight(rows[row]), "The installation into C:\\KV\\ is not complete.");
    EXPECT_EQ(test::TrimRight(rows[row + 1]),
              "The next start of the Setup Wizard completes it. To start over instead, delete");
    EXPECT_EQ(test::TrimRight(rows[row + 2]), "C:\\kvsetup.ins first; an upgrade then migrates the settings again.");
  }

  void Start(const std::string& tail, const std::string& stateFile, bool toolCopy) {
    TestServicesOptions options;
    options.commandTail = tail;
    services_ = std::make_unique<TestServices>(options);
    services_->WriteHostFile('C', "tobrek.pak",
                             test::LayOutPackage({{"0TOBREK.GIF", "GIF89a"},
                                                  {"1KV.EXE", "the new mailer"},
                                                  {"1KV01.299", "help"},
                                                  {"2SOUPGATE.EXE", "gate"},
                                                  {"3SAMPHTML.ZIP", "html"}}));
    services_->WriteHostFile('C', "kvsetup.ins", stateFile);
    if (toolCopy) services_->WriteHostFile('C', "KVUPD.EXE", "migration tool");
    services_->WriteHostFile('C', "KV/KORVANE.PRM", "migrated settings");
  }

  // SetupMain to the start of the mailer; what the recording program host saw.
  test::StartedProgram RunToTheMailer() {
    try {
      SetupMain();
    } catch (const test::ProgramStartedInPlace& start) {
      return start.started;
    } catch (const ProgramExit& exit) {
      std::string lines;
      for (const std::string& line : services_->plainLines()) lines += line + "\n";
      ADD_FAILURE() << "ended with status " << exit.status << " instead of starting the mailer:\n" << lines;
    }
    return {};
  }

  std::vector<std::string> TargetFiles() const {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(services_->DriveDir('C') / "KV")) {
      names.push_back(item.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::unique_ptr<TestServices> services_;
};

TEST_F(ResumedRun, RestoresTheAnswersAndInstallsWithoutAnyOtherPage) {
  struct Case {
    const char* name;
    std::string stateFile;
    std::vector<std::string> installed;
  };
  const Case cases[] = {
      {"components 1 and 3", "C:\\KV\\\r\nD:\r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n",
       {"KORVANE.PRM", "KV.EXE", "KV01.299", "SAMPHTML.ZIP", "kv06.dat"}},
      {"components 1 and 2", "C:\\KV\\\r\nE:\r\n 1 \r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n 1 \r\n",
       {"KORVANE.PRM", "KV.EXE", "KV01.299", "SOUPGATE.EXE", "kv06.dat"}},
  };
  for (const Case& c : cases) {
    for (const char* tail : {"", "/?", "-h extra", "/NOLOGO"}) {
      for (const bool toolCopy : {true, false}) {
        SCOPED_TRACE(std::string(c.name) + ", tail \"" + tail + "\"" + (toolCopy ? ", with KVUPD.EXE" : ""));
        Start(tail, c.stateFile, toolCopy);
        FirstWriteScreen watching(services_->files(), *services_);
        test::FilesInPlace inPlace(watching);

        const test::StartedProgram started = RunToTheMailer();
        EXPECT_EQ(started.program, "KV");
        EXPECT_EQ(started.currentDirectory, "C:\\KV");

        // The saved directory and components are what was installed, and where.
        EXPECT_EQ(services_->ReadHostFile('C', "KV/kv06.dat"), "C:\\KV\r\n");
        EXPECT_EQ(TargetFiles(), c.installed);
        EXPECT_EQ(services_->ReadHostFile('C', "KV/KORVANE.PRM"), "migrated settings");

        // The work files are gone, and nothing else was left on the work drive.
        EXPECT_EQ(test::HostFiles(*services_, 'C').size(), c.installed.size() + 1) << "a work file stayed";

        // The installing page came first, with nothing of the start-up before it.
        EXPECT_NE(watching.words.find("Installing Korvane"), std::string::npos) << watching.words;
        EXPECT_NE(watching.words.find("Copy new files"), std::string::npos) << watching.words;
        // It says what it goes on with.
        EXPECT_NE(watching.words.find("Completing the installation into C:\\KV\\."), std::string::npos)
            << watching.words;
        EXPECT_EQ(watching.words.find("Loading; please wait"), std::string::npos) << watching.words;
        EXPECT_EQ(watching.words.find("Welcome"), std::string::npos) << watching.words;
        EXPECT_EQ(watching.snapshotsBefore, 0u);
        EXPECT_TRUE(services_->plainLines().empty());
      }
    }
  }
}

// A full target drive during the copy: the DOS error in a box, then on the console,
// and status 1, where the host entry would have ended with its own words and status 2.
TEST_F(ResumedRun, UntrappedDosErrorIsShownAndEndsWithStatusOne) {
  Start("", kGoodStateFile, false);
  services_->AddKeys("snap Enter");
  FullTargetDrive full(services_->files());
  test::FilesInPlace inPlace(full);
  EXPECT_EQ(ExitStatusOf(SetupMain), 1);
  EXPECT_TRUE(services_->started().empty()) << "the mailer was started";

  const auto& shots = services_->snapshots();
  ASSERT_FALSE(shots.empty());
  const std::string box = test::ScreenWords(shots.front());
  EXPECT_NE(box.find("Error"), std::string::npos) << box;
  EXPECT_NE(box.find("C:\\KV\\KV.EXE"), std::string::npos) << box;
  EXPECT_NE(box.find("disk full"), std::string::npos) << box;

  // Once the box has gone the same words stay on a cleared screen, with what the
  // next start does; the StateFile stays for it.
  const auto rows = services_->ScreenRows();
  EXPECT_NE(rows[0].find("C:\\KV\\KV.EXE"), std::string::npos) << rows[0];
  EXPECT_NE(rows[0].find("disk full"), std::string::npos) << rows[0];
  ExpectResumeAdvice(rows, 1);
  for (int row = 4; row < 25; ++row) EXPECT_EQ(rows[row], std::string(80, ' ')) << "row " << row + 1;
  EXPECT_TRUE(std::filesystem::exists(services_->DriveDir('C') / "kvsetup.ins"));
}

// The resumed run relies on the first run's package file; without it, and without
// KV299.EXE to copy it out again, the release-file error comes before anything is
// changed, and the StateFile stays for a start from the folder that has KV299.EXE.
TEST_F(ResumedRun, MissingPackageFileIsTheReleaseFileError) {
  Start("", kGoodStateFile, true);
  std::filesystem::remove(services_->DriveDir('C') / "tobrek.pak");
  services_->AddKeys("snap Enter");
  EXPECT_EQ(ExitStatusOf(SetupMain), 1);
  EXPECT_TRUE(services_->started().empty());
  // The box stands over the installing page's text, which the words of a row mix in.
  EXPECT_TRUE(test::AnySnapshotShows(*services_, "Release file error. Contact technical support for"));
  EXPECT_NE(test::ScreenWords(services_->ScreenRows()).find("tobrek.pak"), std::string::npos)
      << "the console does not name the package file";
  EXPECT_EQ(TargetFiles(), std::vector<std::string>{"KORVANE.PRM"});
  EXPECT_TRUE(std::filesystem::exists(services_->DriveDir('C') / "kvsetup.ins"));
  ExpectResumeAdvice(services_->ScreenRows(), 1);
}

// A damaged package file and a KV299.EXE that cannot give a sound copy: the copy's
// error, then what the next start does; the StateFile stays for it.
TEST_F(ResumedRun, FailedCopyOutOfTheSetupExecutableKeepsTheStateFileAndSaysSo) {
  Start("", kGoodStateFile, true);
  services_->WriteHostFile('C', "tobrek.pak", "damaged");
  services_->WriteHostFile('C', "KV299.EXE", "MZ");
  services_->AddKeys("snap Enter");
  EXPECT_EQ(ExitStatusOf(SetupMain), 1);
  EXPECT_TRUE(services_->started().empty());
  const auto rows = services_->ScreenRows();
  EXPECT_EQ(test::TrimRight(rows[0]), "KV299.EXE is too short to hold the release package.");
  ExpectResumeAdvice(rows, 1);
  EXPECT_TRUE(std::filesystem::exists(services_->DriveDir('C') / "kvsetup.ins"));
  EXPECT_EQ(TargetFiles(), std::vector<std::string>{"KORVANE.PRM"});
}

// The copy of the parameter file from before the migration goes once the tool has
// ended well, which its own copy still there shows; without it, the copy is one kept
// for the user from an earlier upgrade whose tool did not end well, and stays.
TEST_F(ResumedRun, TheSettingsCopyGoesOnlyAfterTheMigrationTool) {
  for (const bool toolCopy : {true, false}) {
    SCOPED_TRACE(toolCopy ? "after the tool" : "no tool's copy");
    Start("", kGoodStateFile, toolCopy);
    services_->WriteHostFile('C', "kvsetup.prm", "settings as they were");
    EXPECT_EQ(RunToTheMailer().program, "KV");
    EXPECT_FALSE(std::filesystem::exists(services_->DriveDir('C') / "KVUPD.EXE"));
    EXPECT_EQ(std::filesystem::exists(services_->DriveDir('C') / "kvsetup.prm"), !toolCopy);
  }
}

// A package file that is missing or damaged is copied out of KV299.EXE again when that
// is in the folder the run was started from (the migration tool starts it from
// there), and the installation completes; the check comes before anything changes.
TEST_F(ResumedRun, DamagedPackageIsCopiedOutOfTheSetupExecutableAgain) {
  for (const bool missing : {false, true}) {
    SCOPED_TRACE(missing ? "missing" : "damaged");
    Start("", kGoodStateFile, true);
    const std::string sound = services_->ReadHostFile('C', "tobrek.pak");
    services_->WriteHostFile('C', "KV299.EXE", test::SetupExecutable(sound));
    if (missing) {
      std::filesystem::remove(services_->DriveDir('C') / "tobrek.pak");
    } else {
      std::string damaged = sound;
      damaged[3] = 'x';  // the header's used length of the names
      services_->WriteHostFile('C', "tobrek.pak", damaged);
    }
    const test::StartedProgram started = RunToTheMailer();
    EXPECT_EQ(started.program, "KV");
    EXPECT_EQ(services_->ReadHostFile('C', "KV/KV.EXE"), "the new mailer");
    EXPECT_FALSE(std::filesystem::exists(services_->DriveDir('C') / "kvsetup.ins"));
    EXPECT_FALSE(std::filesystem::exists(services_->DriveDir('C') / "tobrek.pak"));
  }
}

// A StateFile sound in itself whose directory cannot be reached now: a fault of the
// world, not of the file. Refused before anything changes with what to mend, and the
// StateFile and its record kept, so that a start after the mending completes it.
TEST_F(ResumedRun, UnreachableDirectoryIsRefusedWithTheFixAndTheFileKept) {
  struct Case {
    const char* name;
    const char* dir;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"an unmapped drive", "Q:\\KV\\",
       {"The interrupted installation into Q:\\KV\\ is not resumed:", "drive Q: is not available.",
        "Make drive Q: available again, then start the Setup Wizard again. To start over",
        "instead, delete C:\\kvsetup.ins first."}},
      {"a folder gone", "C:\\GONE\\",
       {"The interrupted installation into C:\\GONE\\ is not resumed:", "C:\\GONE does not exist.",
        "Put the directory C:\\GONE back, then start the Setup Wizard again. To start over",
        "instead, delete C:\\kvsetup.ins first."}},
      {"a file where a level belongs", "C:\\KV299.EXE\\",
       {"The interrupted installation into C:\\KV299.EXE\\ is not resumed:",
        "C:\\KV299.EXE is a file, not a directory.",
        "Move or rename C:\\KV299.EXE, then start the Setup Wizard again. To start over",
        "instead, delete C:\\kvsetup.ins first."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stateFile = std::string(c.dir) + "\r\nD:\r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n 1 \r\n 0 \r\n";
    Start("", stateFile, true);
    services_->WriteHostFile('C', "KV299.EXE", "the setup");
    services_->WriteHostFile('C', "kvsetup.dec", " 0 \r\n 1 \r\n");
    EXPECT_EQ(ExitStatusOf(SetupMain), 1);
    EXPECT_EQ(services_->plainLines(), c.lines);
    EXPECT_EQ(services_->ReadHostFile('C', "kvsetup.ins"), stateFile);
    EXPECT_EQ(services_->ReadHostFile('C', "kvsetup.dec"), " 0 \r\n 1 \r\n");
    EXPECT_EQ(services_->ReadHostFile('C', "KVUPD.EXE"), "migration tool") << "changed before the refusal";
    EXPECT_TRUE(services_->started().empty());
  }
}

// A new installation cut off after its commit and before its directory was made:
// the record says the run makes it, and the resumed run does, with its tree.
TEST_F(ResumedRun, MissingDirectoryTheRunMakesIsMade) {
  Start("", "C:\\NEW\\DIR\\\r\nC:\r\n 1 \r\n 0 \r\n 0 \r\n 0 \r\n 1 \r\n 0 \r\n", false);
  services_->WriteHostFile('C', "kvsetup.dec", " 1 \r\n 0 \r\n");
  const test::StartedProgram started = RunToTheMailer();
  EXPECT_EQ(started.currentDirectory, "C:\\NEW\\DIR");
  EXPECT_EQ(services_->ReadHostFile('C', "NEW/DIR/KV.EXE"), "the new mailer");
  EXPECT_TRUE(std::filesystem::is_directory(services_->DriveDir('C') / "NEW" / "DIR" / "QUEUE" / "AFIXCTRL"));
  EXPECT_FALSE(std::filesystem::exists(services_->DriveDir('C') / "kvsetup.dec"));
}

// A record cut short or damaged alone is decided as a missing one (the directory as it
// is: the stale files go over an installed KV.EXE), and the sound StateFile beside it
// completes the installation.
TEST_F(ResumedRun, BrokenRecordIsDecidedAsAMissingOne) {
  for (const std::string& record : {std::string(), std::string(" 1 \r\n"), std::string(" 7 \r\n 1 \r\n"),
                                   std::string(" 1 \r\n 0 \r\nmore"), std::string("garbage"), std::string(5000, '1')}) {
    SCOPED_TRACE(testing::PrintToString(record.substr(0, 20)));
    Start("", kGoodStateFile, true);
    services_->WriteHostFile('C', "kvsetup.dec", record);
    services_->WriteHostFile('C', "KV/KV.EXE", "the old mailer");
    services_->WriteHostFile('C', "KV/KV05.250", "an old overlay");
    const test::StartedProgram started = RunToTheMailer();
    EXPECT_EQ(started.program, "KV");
    EXPECT_EQ(services_->ReadHostFile('C', "KV/KV.EXE"), "the new mailer");
    EXPECT_EQ(TargetFiles(), (std::vector<std::string>{"KORVANE.PRM", "KV.EXE", "KV01.299", "SAMPHTML.ZIP", "kv06.dat"}));
    EXPECT_FALSE(std::filesystem::exists(services_->DriveDir('C') / "kvsetup.dec"));
    EXPECT_FALSE(std::filesystem::exists(services_->DriveDir('C') / "kvsetup.ins"));
  }
}

// The resumed run checks the room as the first run did, before anything changes: the
// same Error box and console line, status 1, the StateFile kept. What the cut-off run
// had copied already counts as there.
TEST_F(ResumedRun, TooLittleRoomIsSaidBeforeAnythingChanges) {
  struct Case {
    std::int64_t freeClusters;
    bool refused;
  };
  // KV.EXE, KV01.299 and SAMPHTML.ZIP of a cluster each, and kv06.dat: 4; with KV.EXE
  // copied already, it replaces itself in place: still 4 at its peak, beside its old one.
  for (const Case c : {Case{3, true}, Case{4, false}}) {
    SCOPED_TRACE(c.freeClusters);
    Start("", kGoodStateFile, true);
    services_->AddKeys("snap Enter");
    const std::vector<std::string> before = test::HostFiles(*services_, 'C');
    test::SmallDrive drive(services_->files(), services_->DriveDir('C'), 4096, c.freeClusters);
    test::FilesInPlace inPlace(drive);
    if (!c.refused) {
      EXPECT_EQ(RunToTheMailer().program, "KV");
      EXPECT_EQ(services_->ReadHostFile('C', "KV/SAMPHTML.ZIP"), "html");
      continue;
    }
    EXPECT_EQ(ExitStatusOf(SetupMain), 1);
    EXPECT_TRUE(test::AnySnapshotShows(*services_, "There is not enough room on drive C: for the"));
    EXPECT_TRUE(test::AnySnapshotShows(*services_, "Error"));
    const std::string console = test::ScreenWords(services_->ScreenRows());
    for (const char* words : {"There is not enough room on drive C: for the installation: it needs 16,384 bytes",
                              "12,288 bytes are free.", "The next start of the Setup Wizard completes it."}) {
      EXPECT_NE(console.find(words), std::string::npos) << console;
    }
    EXPECT_EQ(test::HostFiles(*services_, 'C'), before) << "changed without room";
    EXPECT_TRUE(services_->started().empty());
  }
}

// The package files of the tests below: the first run's, with its checksum list, and
// others that might be put in its place, with the list and without it.
const std::vector<test::StoredFile> kFirstRunFiles = {{"0TOBREK.GIF", "GIF89a"},
                                                      {"1KV.EXE", "the new mailer"},
                                                      {"1KV01.299", "help"},
                                                      {"2SOUPGATE.EXE", "gate"},
                                                      {"3SAMPHTML.ZIP", "html"}};
const std::vector<test::StoredFile> kOtherFiles = {{"0TOBREK.GIF", "GIF89a"},
                                                   {"1KV.EXE", "another mailer"},
                                                   {"1KV01.299", "HELP"},
                                                   {"2SOUPGATE.EXE", "gate"},
                                                   {"3SAMPHTML.ZIP", "html"}};

std::string RecordWithDigest(std::uint64_t digest) { return " 0 \r\n 1 \r\n" + ChecksumText(digest) + "\r\n"; }

// The resumed run installs from the package its record names, or from none: another
// one in the package file's place is refused before anything changes, and a sound
// one is copied out of KV299.EXE again when that holds it.
TEST_F(ResumedRun, TheRecordsDigestHoldsTheRunToThePackageTheFirstRunChecked) {
  const std::string firstRun = test::LayOutPackageWithChecksums(kFirstRunFiles);
  const std::string other = test::LayOutPackageWithChecksums(kOtherFiles);
  struct Case {
    const char* name;
    std::string packageFile;
    std::optional<std::string> setupExecutable;  // its package
    bool installed;
  };
  const Case cases[] = {
      {"the first run's package", firstRun, std::nullopt, true},
      {"another release's", other, std::nullopt, false},
      {"a release of before the list", test::LayOutPackage(kFirstRunFiles), std::nullopt, false},
      {"another release's, with KV299.EXE holding the first run's", other, firstRun, true},
      {"another release's, with KV299.EXE holding it too", other, other, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start("", kGoodStateFile, false);
    services_->WriteHostFile('C', "tobrek.pak", c.packageFile);
    services_->WriteHostFile('C', "kvsetup.dec", RecordWithDigest(test::PackageDigestOf(firstRun)));
    if (c.setupExecutable) services_->WriteHostFile('C', "KV299.EXE", test::SetupExecutable(*c.setupExecutable));
    if (c.installed) {
      EXPECT_EQ(RunToTheMailer().program, "KV");
      EXPECT_EQ(services_->ReadHostFile('C', "KV/KV.EXE"), "the new mailer");
      EXPECT_FALSE(std::filesystem::exists(services_->DriveDir('C') / "kvsetup.dec"));
      continue;
    }
    services_->AddKeys("snap Enter");
    EXPECT_EQ(ExitStatusOf(SetupMain), 1);
    EXPECT_TRUE(services_->started().empty());
    EXPECT_TRUE(test::AnySnapshotShows(*services_, "Release file error. Contact technical support for"));
    EXPECT_NE(test::ScreenWords(services_->ScreenRows()).find("the header or the checksum list is damaged"), std::string::npos)
        << test::ScreenWords(services_->ScreenRows());
    EXPECT_EQ(TargetFiles(), std::vector<std::string>{"KORVANE.PRM"});
    EXPECT_TRUE(std::filesystem::exists(services_->DriveDir('C') / "kvsetup.ins"));
    EXPECT_TRUE(std::filesystem::exists(services_->DriveDir('C') / "kvsetup.dec"));
  }
}

// Puts `replacement` in the package file's place: by a rename just before the first
// entry's copy opens it, written over it in place once that copy has it open, or by a
// rename just before the fresh read of the header for the next entry. The check at
// start reads the package once (opened for reading) before the first copy does.
class PackageSwap final : public ForwardingDosFiles {
 public:
  enum class When { kAtTheFirstCopy, kInPlaceDuringTheFirstCopy, kBeforeTheSecondEntry };
  PackageSwap(DosFiles& inner, std::filesystem::path file, std::string replacement, When when)
      : ForwardingDosFiles(inner), file_(std::move(file)), replacement_(std::move(replacement)), when_(when) {}

  FileHandle Open(std::string_view path, OpenMode mode, int recordLength) override {
    if (Upper(path) == "C:\\TOBREK.PAK") {
      if (mode == OpenMode::kInput) ++reads_;
      if (when_ == When::kAtTheFirstCopy && reads_ == 2 && mode == OpenMode::kInput) Swap(true);
      if (when_ == When::kBeforeTheSecondEntry && reads_ == 2 && mode == OpenMode::kRandom) Swap(true);
    }
    return inner().Open(path, mode, recordLength);
  }
  // The first copy's temporary, made once its source is open.
  FileHandle CreateNew(std::string_view path, OpenMode mode) override {
    if (when_ == When::kInPlaceDuringTheFirstCopy && reads_ == 2 && Upper(path).starts_with("C:\\KV\\")) Swap(false);
    return inner().CreateNew(path, mode);
  }

  bool swapped = false;

 private:
  void Swap(bool byRename) {
    if (swapped) return;
    swapped = true;
    if (!byRename) {
      test::WriteFile(file_, replacement_);
      return;
    }
    // As a second program would put its package there.
    test::WriteFile(file_.string() + ".new", replacement_);
    std::filesystem::rename(file_.string() + ".new", file_);
  }

  std::filesystem::path file_;
  std::string replacement_;
  When when_;
  int reads_ = 0;
};

// A package file replaced while the resumed run installs, by any package: the next
// read of it is refused, and nothing more is installed; the StateFile stays.
TEST_F(ResumedRun, APackageSwappedDuringTheRunIsRefusedAtTheNextEntry) {
  const std::string firstRun = test::LayOutPackageWithChecksums(kFirstRunFiles);
  struct Case {
    const char* name;
    std::string replacement;
    PackageSwap::When when;
    std::vector<std::string> installed;
  };
  const Case cases[] = {
      {"at the first copy, by another release", test::LayOutPackageWithChecksums(kOtherFiles),
       PackageSwap::When::kAtTheFirstCopy, {"KORVANE.PRM"}},
      {"at the first copy, by one of before the list", test::LayOutPackage(kOtherFiles),
       PackageSwap::When::kAtTheFirstCopy, {"KORVANE.PRM"}},
      {"in place during the first copy, by another release", test::LayOutPackageWithChecksums(kOtherFiles),
       PackageSwap::When::kInPlaceDuringTheFirstCopy, {"KORVANE.PRM"}},
      {"in place during the first copy, by one of before the list", test::LayOutPackage(kOtherFiles),
       PackageSwap::When::kInPlaceDuringTheFirstCopy, {"KORVANE.PRM"}},
      {"before the second entry, by another release", test::LayOutPackageWithChecksums(kOtherFiles),
       PackageSwap::When::kBeforeTheSecondEntry, {"KORVANE.PRM", "KV.EXE"}},
      {"before the second entry, by one of before the list", test::LayOutPackage(kOtherFiles),
       PackageSwap::When::kBeforeTheSecondEntry, {"KORVANE.PRM", "KV.EXE"}},
  };
  for (const bool withRecord : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (withRecord ? ", the digest from the record" : ", a record without it"));
      Start("", kGoodStateFile, false);
      services_->WriteHostFile('C', "tobrek.pak", firstRun);
      // Without a digest in the record, the run's own check at start gives it.
      services_->WriteHostFile('C', "kvsetup.dec",
                               withRecord ? RecordWithDigest(test::PackageDigestOf(firstRun)) : std::string(" 0 \r\n 1 \r\n"));
      services_->AddKeys("snap Enter");
      PackageSwap swap(services_->files(), services_->DriveDir('C') / "tobrek.pak", c.replacement, c.when);
      test::FilesInPlace inPlace(swap);
      EXPECT_EQ(ExitStatusOf(SetupMain), 1);
      EXPECT_TRUE(swap.swapped);
      EXPECT_TRUE(services_->started().empty());
      EXPECT_TRUE(test::AnySnapshotShows(*services_, "Release file error. Contact technical support for"));
      EXPECT_EQ(TargetFiles(), c.installed);
      if (c.installed.size() > 1) {
        EXPECT_EQ(services_->ReadHostFile('C', "KV/KV.EXE"), "the new mailer");
      }
      EXPECT_TRUE(std::filesystem::exists(services_->DriveDir('C') / "kvsetup.ins"));
    }
  }
}

}  // namespace
}  // namespace kv
