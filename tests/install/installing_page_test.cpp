// The installing page as the run sets it up, the subdirectories of a new
// installation, and the removal of the files an old one leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "install/directory_preparation.h"
#include "install/installation_pages.h"
#include "platform/forms/forms.h"
#include "platform/console/text_screen.h"
#include "shared/run_context.h"
#include "support/drives/recording_files.h"
#include "support/installation/installation_fixture.h"
#include "support/installation/recording_pages.h"
#include "support/release_entries.h"
#include "wizard/page_names.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// In code page 437, \xFB is the check mark the page shows beside a finished step.
const std::string kMark = "\xFB ";

using InstallingPage = test::InstallationTest;

TEST_F(InstallingPage, FirstTwoMarksAndTheEmptyFrame) {
  forms::SetCaption(page_name::kInstalling, control_name::kFileName, "left as it was");
  SetUpInstallingPage(pages_);
  EXPECT_EQ(forms::GetCaption(page_name::kInstalling, control_name::TaskMark(1)), kMark);
  EXPECT_EQ(forms::GetCaption(page_name::kInstalling, control_name::TaskMark(2)), kMark);
  for (const char* field :
       {control_name::TaskMark(3), control_name::TaskMark(4), control_name::TaskMark(5), control_name::TaskMark(6)})
    EXPECT_EQ(forms::GetCaption(page_name::kInstalling, field), "") << field;
  EXPECT_EQ(forms::GetCaption(page_name::kInstalling, control_name::kBarTop),
            "\xDA" + std::string(60, '\xC4') + "\xBF");
  EXPECT_EQ(forms::GetCaption(page_name::kInstalling, control_name::kBar), "\xB3" + std::string(60, ' ') + "\xB3");
  EXPECT_EQ(forms::GetCaption(page_name::kInstalling, control_name::kBarBottom),
            "\xC0" + std::string(60, '\xC4') + "\xD9");
  EXPECT_EQ(forms::GetCaption(page_name::kInstalling, control_name::kFileName), "left as it was");
}

// Passes every call on to the wizard's pages and, after each change to the installing
// page, holds the screen the change left against the whole screen drawn afresh. A
// marked cell of the backdrop, which only a whole redraw paints over, tells whether
// the change was drawn alone.
class AgainstWholeRedraw final : public InstallationPages {
 public:
  explicit AgainstWholeRedraw(TextScreen& screen) : screen_(screen) {}

  void ShowError(std::string_view message) override { pages_.ShowError(message); }
  void EnterDisplay() override { pages_.EnterDisplay(); }
  void LeaveDisplay() override { pages_.LeaveDisplay(); }
  void ShowInstallingPage() override { pages_.ShowInstallingPage(); }
  void HideInstallingPage() override { pages_.HideInstallingPage(); }
  void MarkTask(InstallTask task) override {
    Check("task mark " + std::to_string(static_cast<int>(task)), [&] { pages_.MarkTask(task); });
  }
  void ShowStatus(std::string_view text) override {
    Check("status " + std::string(text), [&] { pages_.ShowStatus(text); });
  }
  void DrawFrame(std::string_view top, std::string_view bar, std::string_view bottom) override {
    Check("frame", [&] { pages_.DrawFrame(top, bar, bottom); });
  }
  void DrawBar(std::string_view bar) override {
    Check("bar " + std::string(bar), [&] { pages_.DrawBar(bar); });
  }
  void ClearWarnings() override { pages_.ClearWarnings(); }
  void AddWarningLine(std::string_view line) override { pages_.AddWarningLine(line); }
  void ShowWarningsPage() override { pages_.ShowWarningsPage(); }

  int drawnAlone = 0;
  std::vector<std::string> changes;     // every change, in order
  std::vector<std::string> mismatches;  // the changes whose screen differed

 private:
  template <typename F>
  void Check(const std::string& what, F change) {
    const Cell backdrop = screen_.At(0, 0);
    const Cell marker{'#', 0x4F};
    screen_.Put(0, 0, marker);
    change();
    if (screen_.At(0, 0) == marker) ++drawnAlone;
    screen_.Put(0, 0, backdrop);
    const std::vector<Cell> changed = Cells();
    forms::SetAppearance(3, forms::Appearance(3));  // a setting set again redraws the whole screen
    if (Cells() != changed) mismatches.push_back(what);
    changes.push_back(what);
  }
  std::vector<Cell> Cells() const {
    std::vector<Cell> all;
    for (int row = 0; row < TextScreen::kRows; ++row)
      for (int col = 0; col < TextScreen::kCols; ++col) all.push_back(screen_.At(row, col));
    return all;
  }

  TextScreen& screen_;
  RunContext run_;
  FormsRunPages pages_{run_};
};

using WholeInstall = test::InstallationTest;

// A whole fresh installation of the release's layout: every change of the installing
// page is drawn alone, and each leaves the screen a whole redraw would.
TEST_F(WholeInstall, EachChangeOfTheInstallingPageLeavesTheScreenOfAWholeRedraw) {
  std::vector<test::StoredFile> components;
  for (const std::string& name : test::kReleaseEntryNames) {
    if (name.front() != '0') components.push_back({name, "stored " + name});
  }
  WritePackage(test::PackageWith(components));
  fs::create_directories(services_.DriveDir('C') / "KV");
  SetComponents(1, 1, 1);
  forms::ShowPage(page_name::kReadyToCopy);
  AgainstWholeRedraw pages(services_.text());
  const test::Outcome outcome = test::RunToEnd([&] { RunInstallation(run_, EntryMode::kReadyToCopy, Order(), pages); });
  ASSERT_TRUE(outcome.started) << ScreenText();
  EXPECT_EQ(pages.mismatches, std::vector<std::string>{});
  // Six marks, the frame, a status and a bar step for each entry copied, at the least.
  EXPECT_GT(pages.changes.size(), 2 * components.size());
  EXPECT_EQ(pages.drawnAlone, static_cast<int>(pages.changes.size()));
}

class Preparation : public test::InstallationTest {
 protected:
  // PrepareDirectory makes only the subdirectories, so the installation folder itself must exist
  // first.
  void SetUp() override { fs::create_directories(services_.DriveDir('C') / "KV"); }
};

TEST_F(Preparation, EightSubdirectoriesEachParentFirst) {
  test::RecordingFiles recording(services_.files());
  test::FilesInPlace using_(recording);
  PrepareDirectory(run_, target_, pages_);
  EXPECT_EQ(recording.madeDirectories,
            (std::vector<std::string>{"C:\\KV\\INBOUND", "C:\\KV\\MESSAGES", "C:\\KV\\QUEUE", "C:\\KV\\QUEUE\\AFIXCTRL",
                                      "C:\\KV\\QUEUE\\PACKETS", "C:\\KV\\DATA", "C:\\KV\\DATA\\FIDONET",
                                      "C:\\KV\\BADECHO"}));
  EXPECT_TRUE(fs::is_directory(services_.DriveDir('C') / "KV" / "DATA" / "FIDONET"));
  EXPECT_EQ(forms::GetCaption(page_name::kInstalling, control_name::kFileName), "Preparing the directory...");
  EXPECT_TRUE(recording.deleted.empty());
  EXPECT_TRUE(recording.created.empty());
}

// An empty key script would end the test at any message box: none may come.
TEST_F(Preparation, EachFailingCreationIsPassedOverSilently) {
  fs::create_directories(services_.DriveDir('C') / "KV" / "INBOUND");
  fs::create_directories(services_.DriveDir('C') / "KV" / "QUEUE");
  services_.WriteHostFile('C', "KV/DATA", "a file where a directory belongs");
  test::RecordingFiles recording(services_.files());
  test::FilesInPlace using_(recording);
  PrepareDirectory(run_, target_, pages_);
  EXPECT_EQ(recording.madeDirectories,
            (std::vector<std::string>{"C:\\KV\\MESSAGES", "C:\\KV\\QUEUE\\AFIXCTRL", "C:\\KV\\QUEUE\\PACKETS",
                                      "C:\\KV\\BADECHO"}));
  EXPECT_EQ(services_.ReadHostFile('C', "KV/DATA"), "a file where a directory belongs");
}

class StaleFiles : public test::InstallationTest {
 protected:
  // A release that brings the mailer, one overlay and, as an Internet utility, a file
  // that a stale pattern matches too.
  void SetUp() override {
    WritePackage(test::PackageWith({{"1KV.EXE", "MZ new"}, {"1KV01.299", "overlay"}, {"2KV09.250", "utility"}}));
  }
  void Lay(const std::vector<std::string>& names) {
    fs::remove_all(services_.DriveDir('C') / "KV");
    for (const std::string& name : names) services_.WriteHostFile('C', "KV/" + name, "old " + name);
  }
  void MakeReadOnly(const std::string& name) {
    fs::permissions(services_.DriveDir('C') / "KV" / name, fs::perms::owner_write, fs::perm_options::remove);
  }
};

TEST_F(StaleFiles, EveryMatchGoesPatternByPatternAndTheRestStays) {
  Lay({"KV05.299", "KV05.310", "KV05.199", "KV01.199", "KV0199.250", "KV10.299", "KV.EXE", "KVHELP.TXT",
       "KORVANE.MSG", "KORVANE.PRM", "COMM.CFG", "COMM.1", "RURIDE.DAT", "RURIDE.EXE", "WSLOADER.EXE", "KV01.299"});
  test::RecordingFiles recording(services_.files());
  test::FilesInPlace using_(recording);
  SetComponents(1, 0, 0);
  test::RecordingPages pages;
  RemoveStaleFiles(run_, target_, answers_, pages);
  EXPECT_EQ(pages.errors, std::vector<std::string>{});
  // KV.EXE and KV01.299 come with the release: the copy replaces them.
  EXPECT_EQ(recording.deleted,
            (std::vector<std::string>{"C:\\KV\\WSLOADER.EXE", "C:\\KV\\KV01.199", "C:\\KV\\KV0199.250",
                                      "C:\\KV\\KV05.299", "C:\\KV\\KV05.310", "C:\\KV\\KORVANE.MSG",
                                      "C:\\KV\\COMM.CFG", "C:\\KV\\RURIDE.DAT"}));
  EXPECT_EQ(HostNames('C', "KV"), (std::vector<std::string>{"COMM.1", "KORVANE.PRM", "KV.EXE", "KV01.299", "KV05.199",
                                                            "KV10.299", "KVHELP.TXT", "RURIDE.EXE"}));
}

// Only a stale file that nothing of this run replaces goes before the copy: one the
// release brings stays, in any letter case, until its new copy takes its place, so a
// run that fails or is cut off in the copy never leaves the directory without it. A
// file of a component not chosen is replaced by nothing, and goes.
TEST_F(StaleFiles, FilesTheCopyReplacesStayForTheCopy) {
  struct Case {
    int check2;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {1, {"KV.EXE", "KV09.250", "kv01.299"}},
      {0, {"KV.EXE", "kv01.299"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.check2);
    Lay({"KV.EXE", "kv01.299", "KV02.299", "KV09.250", "KVNEW.$$$"});
    SetComponents(1, c.check2, 0);
    test::RecordingPages pages;
    RemoveStaleFiles(run_, target_, answers_, pages);
    EXPECT_EQ(pages.errors, std::vector<std::string>{});
    std::vector<std::string> left = c.left;
    left.push_back("KVNEW.$$$");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(HostNames('C', "KV"), left);
    EXPECT_EQ(services_.ReadHostFile('C', "KV/KV.EXE"), "old KV.EXE");
  }
}

// A pattern removes every file it matches, not only the first a find returns.
TEST_F(StaleFiles, EveryFileUnderOnePatternGoes) {
  Lay({"KV05.250", "KV05A.251", "KV05B.299", "KV05.199"});
  test::RecordingPages pages;
  RemoveStaleFiles(run_, target_, answers_, pages);
  EXPECT_EQ(pages.errors, std::vector<std::string>{});
  EXPECT_EQ(HostNames('C', "KV"), (std::vector<std::string>{"KV05.199"}));
}

TEST_F(StaleFiles, NothingToRemoveTouchesNothing) {
  Lay({"KV05.199", "KORVANE.PRM"});
  test::RecordingFiles recording(services_.files());
  test::FilesInPlace using_(recording);
  test::RecordingPages pages;
  RemoveStaleFiles(run_, target_, answers_, pages);
  EXPECT_EQ(pages.errors, std::vector<std::string>{});
  EXPECT_TRUE(recording.deleted.empty());
}

// The Part leaves a stale file that cannot be deleted open: the user is told which
// ones stay, and every other stale file still goes.
TEST_F(StaleFiles, FilesThatCannotBeDeletedAreNamedInOneBox) {
  struct Case {
    std::vector<std::string> readOnly;
    std::string said;
  };
  const Case cases[] = {
      {{"KV02.250"}, "The old file C:\\KV\\KV02.250 could not be removed (the file is read-only)"},
      {{"KV02.250", "RURIDE.NRN"},
       "2 old files could not be removed from C:\\KV\\: KV02.250, RURIDE.NRN (the file is read-only)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    Lay({"KV02.250", "KV03.250", "RURIDE.NRN", "KORVANE.PRM"});
    for (const std::string& name : c.readOnly) MakeReadOnly(name);
    services_.AddKeys("snap Enter");
    const auto shotsBefore = services_.snapshots().size();
    RemoveStaleFiles(run_, target_, answers_, pages_);
    ASSERT_EQ(services_.snapshots().size(), shotsBefore + 1) << "no box came up";
    const std::string box = test::ScreenWords(services_.snapshots().back());
    EXPECT_NE(box.find(c.said), std::string::npos) << box;
    EXPECT_NE(box.find("Error"), std::string::npos) << box;
    EXPECT_EQ(forms::Appearance(4), 7);
    std::vector<std::string> left = c.readOnly;
    left.push_back("KORVANE.PRM");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(HostNames('C', "KV"), left);
    for (const std::string& name : c.readOnly) {
      fs::permissions(services_.DriveDir('C') / "KV" / name, fs::perms::owner_write, fs::perm_options::add);
    }
  }
}

}  // namespace
}  // namespace kv
