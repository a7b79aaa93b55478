// The two ends of a run: what the clean exit of a cancelled run and the finish that
// hands over to the mailer leave on the disks, on the screen and in the exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "failing_text_files.h"
#include "platform/forms/forms.h"
#include "shared/run_end.h"
#include "shared/run_context.h"
#include "startup_fixture.h"
#include "wizard/page_names.h"
#include "wizard/run_pages.h"
#include "wizard/pages.h"

namespace kv {
namespace {

using test::ExitStatusOf;
using test::TestServices;
using test::TestServicesOptions;

TestServicesOptions Drives(const char* letters) {
  TestServicesOptions options;
  options.drives = letters;
  return options;
}

bool HostExists(const TestServices& services, char letter, const std::string& path) {
  return std::filesystem::exists(services.DriveDir(letter) / path);
}

class CleanExitTest : public ::testing::Test {
 protected:
  RunContext run_;
};

TEST_F(CleanExitTest, DeletesTheWorkFilesOnTheWorkDriveAndNothingElse) {
  struct Case {
    const char* name;
    std::vector<std::string> workFiles;  // in the work-drive root before the exit
  };
  const Case cases[] = {
      {"cancel on the welcome page", {"tobrek.pak"}},
      {"cancel after the components page", {"tobrek.pak", "kvsetup.ins"}},
      {"cancel with the migration tool's copy", {"TOBREK.PAK", "KVUPD.EXE", "KVSETUP.INS"}},
      {"no work file at all", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Work drive D, current drive C: the work files are looked for on D only.
    TestServices services(Drives("CD"));
    run_.package.path = "D:\\tobrek.pak";
    for (const std::string& name : c.workFiles) services.WriteHostFile('D', name, "work");
    services.WriteHostFile('D', "KEEP.TXT", "the user's");
    services.WriteHostFile('C', "tobrek.pak", "not on the work drive");
    services.WriteHostFile('C', "KV/KV.EXE", "extracted by an interrupted copy");

    EXPECT_EQ(ExitStatusOf([this] { CleanExit(run_); }), 0);
    EXPECT_EQ(test::HostFiles(services, 'D'), std::vector<std::string>{"KEEP.TXT"});
    EXPECT_EQ(services.ReadHostFile('C', "KV/KV.EXE"), "extracted by an interrupted copy");
    EXPECT_EQ(services.ReadHostFile('C', "tobrek.pak"), "not on the work drive");
    EXPECT_TRUE(services.plainLines().empty()) << "the exit said something";
  }
}

TEST_F(CleanExitTest, CancelFromTheWizardEndsWithoutAMessage) {
  TestServices services;
  run_.package.path = "C:\\tobrek.pak";
  services.WriteHostFile('C', "tobrek.pak", "package");
  CreateWizardPages();
  ApplyScreenAppearance();
  SetTextMode();
  forms::EnterFormsDisplay();
  forms::ShowPage(page_name::kWelcome);
  EXPECT_EQ(ExitStatusOf([this] { CleanExit(run_); }), 0);
  EXPECT_TRUE(test::HostFiles(services, 'C').empty());
  EXPECT_TRUE(services.snapshots().empty()) << "a box waited for a key";
}

TEST_F(CleanExitTest, StartupErrorScreenEndsWithStatusOne) {
  TestServices services;
  run_.package.path = "C:\\tobrek.pak";
  services.WriteHostFile('C', "tobrek.pak", "package");
  EXPECT_EQ(ExitStatusOf([this] { CleanExit(run_, 1); }), 1);
  EXPECT_TRUE(test::HostFiles(services, 'C').empty());
}

// A finished copy: the package file on the work drive, the mailer in the target, the
// forms display up with the installing page, as CopyComponents leaves them.
class Finish : public ::testing::Test {
 protected:
  // `mailerDir`: the host folder below C that stands for the target ("" for the root).
  void Prepare(TestServicesOptions options, const std::string& targetDir, const std::string& mailerDir,
               bool withMailer = true) {
    services_ = std::make_unique<TestServices>(options);
    run_.package.path = "C:\\tobrek.pak";
    target_ = TargetDir::FromSaved(targetDir);
    services_->WriteHostFile('C', "tobrek.pak", "package");
    std::filesystem::create_directories(services_->DriveDir('C') / mailerDir);
    // Started from C:\SETUP (or from drive D, C keeping that directory): a bare "C:"
    // would mean C:\SETUP, not the root.
    services_->WriteHostFile('C', "SETUP/KV299.EXE", "setup");
    services_->files().ChangeDirectory("C:\\SETUP");
    if (withMailer) services_->WriteHostFile('C', mailerDir + "KV.EXE", "mailer");
    CreateWizardPages();
    ApplyScreenAppearance();
    SetTextMode();
    forms::EnterFormsDisplay();
    forms::ShowPage(page_name::kInstalling);
  }

  // FinishSetup to the start of the mailer; what the recording program host saw.
  test::StartedProgram RunToTheStart() {
    try {
      FinishSetup(run_, target_, pages_);
    } catch (const test::ProgramStartedInPlace& start) {
      return start.started;
    } catch (const ProgramExit& exit) {
      ADD_FAILURE() << "ended with status " << exit.status << " instead of starting the mailer";
    }
    return {};
  }

  void FinishNow() { FinishSetup(run_, target_, pages_); }

  std::unique_ptr<TestServices> services_;
  TargetDir target_ = TargetDir::FromSaved("C:\\KV\\");
  RunContext run_;
  FormsRunPages pages_{run_};
};

TEST_F(Finish, HandsOverToTheMailerInTheTargetDirectory) {
  struct Case {
    const char* name;
    const char* drives;
    const char* targetDir;
    const char* mailerDir;  // host folder below C holding KV.EXE and kv06.dat
    const char* handOff;    // the line of kv06.dat
    const char* current;    // the DOS current directory at the start
    bool stateFile;         // a StateFile still there (not after a resumed run)
    bool olderHandOff;      // an older kv06.dat in the target directory
  };
  const Case cases[] = {
      {"fresh install", "C", "C:\\KV\\", "KV/", "C:\\KV", "C:\\KV", true, false},
      {"after a resumed run", "C", "C:\\KV\\", "KV/", "C:\\KV", "C:\\KV", false, false},
      {"started from drive D", "DC", "C:\\KV\\", "KV/", "C:\\KV", "C:\\KV", true, false},
      {"a drive root", "DC", "C:\\", "", "C:", "C:\\", true, false},
      {"a deeper directory", "C", "C:\\FIDO\\KV\\", "FIDO/KV/", "C:\\FIDO\\KV", "C:\\FIDO\\KV", true, true},
      {"an older kv06.dat", "C", "C:\\KV\\", "KV/", "C:\\KV", "C:\\KV", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare(Drives(c.drives), c.targetDir, c.mailerDir);
    if (c.stateFile) services_->WriteHostFile('C', "kvsetup.ins", "state");
    if (c.olderHandOff) services_->WriteHostFile('C', std::string(c.mailerDir) + "KV06.DAT", "D:\\OLD\r\nmore\r\n");

    const test::StartedProgram started = RunToTheStart();
    EXPECT_EQ(started.program, "KV");
    EXPECT_EQ(started.tail, "");
    EXPECT_EQ(started.currentDirectory, c.current);

    // One kv06.dat, in the target directory, holding it without its backslash.
    const std::vector<std::string> files = test::HostFiles(*services_, 'C');
    std::string handOffName;
    for (const std::string& name : files) {
      if (name.ends_with(".dat") || name.ends_with(".DAT")) handOffName = name;
    }
    ASSERT_FALSE(handOffName.empty()) << "no kv06.dat";
    EXPECT_EQ(std::filesystem::path(handOffName).parent_path(), std::filesystem::path(c.mailerDir).parent_path());
    EXPECT_EQ(services_->ReadHostFile('C', handOffName), std::string(c.handOff) + "\r\n");
    EXPECT_FALSE(HostExists(*services_, 'C', "tobrek.pak"));
    EXPECT_FALSE(HostExists(*services_, 'C', "kvsetup.ins"));
    if (std::string(c.drives) == "DC") {
      EXPECT_TRUE(test::HostFiles(*services_, 'D').empty());
    }
  }
}

TEST_F(Finish, ShowsLoadingOnACleanTextScreen) {
  Prepare(Drives("C"), "C:\\KV\\", "KV/");
  RunToTheStart();
  const auto rows = services_->ScreenRows();
  std::string loading = "Loading...";
  loading.resize(80, ' ');
  EXPECT_EQ(rows[0], loading);
  for (int row = 1; row < 25; ++row) EXPECT_EQ(rows[row], std::string(80, ' ')) << "row " << row + 1;
  EXPECT_EQ(services_->text().At(0, 0).attr, 0x07);
  EXPECT_EQ(services_->text().CursorRow(), 2) << "the line was not ended";
}

TEST_F(Finish, MissingMailerIsSaidPlainlyWithStatusOne) {
  struct Case {
    const char* targetDir;
    const char* message;
  };
  for (const Case& c : {Case{"C:\\KV\\", "Cannot start the mailer: C:\\KV\\KV.EXE is missing."},
                        Case{"C:\\", "Cannot start the mailer: C:\\KV.EXE is missing."}}) {
    SCOPED_TRACE(c.targetDir);
    Prepare(Drives("C"), c.targetDir, std::string(c.targetDir) == "C:\\" ? "" : "KV/", false);
    EXPECT_EQ(ExitStatusOf([this] { FinishNow(); }), 1);
    EXPECT_TRUE(services_->started().empty());
    const auto rows = services_->ScreenRows();
    EXPECT_EQ(rows[0].substr(0, 10), "Loading...");
    std::string line = c.message;
    line.resize(80, ' ');
    EXPECT_EQ(rows[1], line);
  }
}

// The hand-off file that cannot be written is no finish: it must not start the mailer
// as though the installation had been handed over.
TEST_F(Finish, HandOffFileThatCannotBeWrittenStartsNothing) {
  Prepare(Drives("C"), "C:\\KV\\", "KV/");
  test::FailingTextFiles failing(services_->files(), "kv06.dat", test::FailingTextFiles::Fail::kWrites);
  test::FilesInPlace inPlace(failing);
  EXPECT_THROW(FinishNow(), DosError);
  EXPECT_TRUE(services_->started().empty());
}

}  // namespace
}  // namespace kv
