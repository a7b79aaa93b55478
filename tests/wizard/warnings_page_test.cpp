// The upgrade and warnings pages, the export of the findings, and the ends of a run
// that every page's Cancel and close command take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "page_flow.h"
#include "platform/forms/forms.h"
#include "shared/run_context.h"
#include "support/drives/one_file_wrapper.h"
#include "support/packages/package_builder.h"
#include "support/param_names.h"
#include "support/services/test_services.h"
#include "wizard/page_handlers.h"
#include "wizard/page_names.h"

namespace kv::wizard_test {
namespace {

// Empties the input box's field of its proposed "EXPORT.TXT".
const std::string kClearName = "Bksp Bksp Bksp Bksp Bksp Bksp Bksp Bksp Bksp Bksp";

constexpr const char* kSavedState = "C:\\KV\\\r\nC:\r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n 0 \r\n";

// --- Cancel and the close command ------------------------------------------------------

struct EndCase {
  const char* page;
  const char* keys;
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.page << " " << c.keys; }

class EndOfRun : public PageFlow, public ::testing::WithParamInterface<EndCase> {};

// The work files go, whatever the page; what is already in the target directory stays.
TEST_P(EndOfRun, CleanExitRemovesTheWorkFiles) {
  services_.WriteHostFile('C', "kvsetup.ins", kSavedState);
  services_.WriteHostFile('C', "KVUPD.EXE", "tool");
  services_.WriteHostFile('C', "KV/KV.EXE", "mailer");
  Open(GetParam().page);
  EXPECT_EQ(Run(GetParam().keys), 0);
  for (const char* file : {"C:\\tobrek.pak", "C:\\kvsetup.ins", "C:\\KVUPD.EXE"})
    EXPECT_FALSE(DosFileExists(file)) << file;
  EXPECT_TRUE(DosFileExists("C:\\KV\\KV.EXE"));
  EXPECT_EQ(ButtonTextWhileBoxesWaited(), std::vector<int>{}) << "no question asked";
}

INSTANTIATE_TEST_SUITE_P(
    Pages, EndOfRun,
    ::testing::Values(EndCase{page_name::kWelcome, "Esc"}, EndCase{page_name::kWelcome, "C-F4"},
                      EndCase{page_name::kDirectory, "Esc"}, EndCase{page_name::kDirectory, "C-F4"},
                      EndCase{page_name::kSetupType, "Esc"}, EndCase{page_name::kSetupType, "C-F4"},
                      EndCase{page_name::kComponents, "Esc"}, EndCase{page_name::kComponents, "C-F4"},
                      EndCase{page_name::kEnvironment, "Esc"}, EndCase{page_name::kEnvironment, "C-F4"},
                      EndCase{page_name::kReadyToCopy, "Esc"}, EndCase{page_name::kReadyToCopy, "C-F4"},
                      EndCase{page_name::kUpgrade, "Esc"}, EndCase{page_name::kUpgrade, "C-F4"},
                      EndCase{page_name::kInstalling, "C-F4"}, EndCase{page_name::kWarnings, "Esc"},
                      EndCase{page_name::kWarnings, "A-c"}),
    [](const auto& p) { return std::string(p.param.page) + "_" + (p.param.keys[0] == 'C' ? "Close" : p.param.keys[0] == 'E' ? "Escape" : "Cancel"); });

class WarningsPage : public PageFlow {
 protected:
  void SetUp() override {
    PageFlow::SetUp();
    Wizard().targetDir = TargetDir::FromSaved("C:\\KV\\");
    Wizard().CurrentDrive = "C:";
    services_.WriteHostFile('C', "kvsetup.ins", kSavedState);
    services_.clock().SetDate(CalendarDate{2024, 3, 7});
    services_.clock().Advance(45296.0 - services_.clock().Peek());  // 12:34:56
    for (const std::string& item : kItems) forms::AddItem(page_name::kWarnings, control_name::kWarningList, item);
    Open(page_name::kWarnings);
  }

  std::string Exported(const std::string& header) {
    std::string text = header + "\r\n\r\n";
    for (const std::string& item : kItems) text += item + "\r\n";
    return text;
  }

  // Two warnings as the checks append them: the text lines, the number, an empty item.
  const std::vector<std::string> kItems = {"WARNING: a leftover loader was found", "   remove WSLOADER.EXE", "(#1)",
                                           "", "WARNING: COMM.CFG is no longer read", "(#4)", ""};
  const std::string kHeader = "Export file created on 03-07-2024 12:34:56";
};

// The warnings page has no close command: Ctrl-F4 does nothing there.
TEST_F(WarningsPage, HasNoCloseCommand) {
  EXPECT_EQ(Run("C-F4"), std::nullopt);
  EXPECT_EQ(ShownPage(), page_name::kWarnings);
  EXPECT_TRUE(DosFileExists("C:\\kvsetup.ins"));
}

// --- The export ----------------------------------------------------------------------

TEST_F(WarningsPage, ExportWritesTheHeaderAnEmptyLineAndEveryItemThenEnds) {
  EXPECT_EQ(Run("A-e snap Enter snap Enter"), 0);
  EXPECT_EQ(services_.ReadHostFile('C', "EXPORT.TXT"), Exported(kHeader));
  EXPECT_TRUE(Snapped("Enter the path and filename to export to"));
  EXPECT_TRUE(Snapped("EXPORT.TXT")) << "the name proposed";
  EXPECT_TRUE(Snapped("Export completed."));
  for (const char* file : {"C:\\kvsetup.ins", "C:\\tobrek.pak"}) EXPECT_FALSE(DosFileExists(file)) << file;
  // The input box and the message box alike show black button text.
  EXPECT_TRUE(BoxesHadBlackButtonText());
}

TEST_F(WarningsPage, ExportAppendsToAnExistingFileInAnotherDirectory) {
  services_.WriteHostFile('C', "LOGS/FINDINGS.TXT", "an earlier export\r\n");
  // The proposed name cleared and another typed.
  EXPECT_EQ(Run("A-e " + kClearName + " \"C:\\LOGS\\FINDINGS.TXT\" Enter Enter"), 0);
  EXPECT_EQ(services_.ReadHostFile('C', "LOGS/FINDINGS.TXT"), "an earlier export\r\n" + Exported(kHeader));
  EXPECT_FALSE(DosFileExists("C:\\EXPORT.TXT"));
}

TEST_F(WarningsPage, AnEmptyListExportsTheHeaderAlone) {
  while (forms::ListCount(page_name::kWarnings, control_name::kWarningList) > 0)
    forms::RemoveItem(page_name::kWarnings, control_name::kWarningList, 0);
  EXPECT_EQ(Run("A-e Enter Enter"), 0);
  EXPECT_EQ(services_.ReadHostFile('C', "EXPORT.TXT"), kHeader + "\r\n\r\n");
}

TEST_F(WarningsPage, ACancelledOrEmptiedNameDoesNothing) {
  for (const std::string& keys : {std::string("A-e Esc"), "A-e " + kClearName + " Enter"}) {
    SCOPED_TRACE(keys);
    EXPECT_EQ(Run(keys), std::nullopt);
    EXPECT_EQ(ShownPage(), page_name::kWarnings);
    EXPECT_FALSE(DosFileExists("C:\\EXPORT.TXT"));
    EXPECT_EQ(services_.ReadHostFile('C', "kvsetup.ins"), kSavedState);
    EXPECT_EQ(forms::ListCount(page_name::kWarnings, control_name::kWarningList), static_cast<int>(kItems.size()));
  }
}

// The header's seconds are rounded; from 23:59:59.5 on that is midnight of the next day.
TEST(ExportHeader, SecondsRoundedAndMidnightCarriedIntoTheNextDay) {
  struct Case {
    const char* date;
    double time;
    const char* header;
  } const cases[] = {
      {"03-07-2024", 0.0, "03-07-2024 00:00:00"},        {"03-07-2024", 45296.49, "03-07-2024 12:34:56"},
      {"03-07-2024", 45296.5, "03-07-2024 12:34:57"},    {"03-07-2024", 59.5, "03-07-2024 00:01:00"},
      {"03-07-2024", 3599.5, "03-07-2024 01:00:00"},     {"03-07-2024", 86399.49, "03-07-2024 23:59:59"},
      {"12-31-1999", 86399.5, "01-01-2000 00:00:00"},    {"02-28-2024", 86399.99, "02-29-2024 00:00:00"},
      {"02-28-2023", 86399.7, "03-01-2023 00:00:00"},    {"04-30-2024", 86399.5, "05-01-2024 00:00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExportHeaderLine(c.date, c.time), std::string("Export file created on ") + c.header)
        << c.date << " " << c.time;
  }
}

// The export's own reading of the clock, late enough on New Year's Eve to round up.
TEST_F(WarningsPage, ExportJustBeforeMidnightIsStampedWithTheNextDay) {
  services_.clock().SetDate(CalendarDate{2024, 12, 31});
  services_.clock().Advance(86399.6 - services_.clock().Peek());
  EXPECT_EQ(Run("A-e Enter Enter"), 0);
  EXPECT_EQ(services_.ReadHostFile('C', "EXPORT.TXT"), Exported("Export file created on 01-01-2025 00:00:00"));
}

// A name that cannot be written is said, naming the file and why; the page stays with
// its list, the StateFile stays, and another name can be tried.
struct FailedExportCase {
  const char* name;
  const char* why;
};

void PrintTo(const FailedExportCase& c, std::ostream* out) { *out << c.name; }

class FailedExport : public WarningsPage, public ::testing::WithParamInterface<FailedExportCase> {};

TEST_P(FailedExport, IsSaidAndThePageStays) {
  const FailedExportCase& c = GetParam();
  EXPECT_EQ(Run("A-e " + kClearName + " \"" + std::string(c.name) + "\" Enter snap Enter"), std::nullopt);
  EXPECT_TRUE(Snapped("The export to " + std::string(c.name) + " failed")) << "names the file";
  EXPECT_TRUE(Snapped(c.why)) << "and why";
  EXPECT_FALSE(Snapped("Export completed."));
  EXPECT_EQ(ShownPage(), page_name::kWarnings);
  EXPECT_EQ(services_.ReadHostFile('C', "kvsetup.ins"), kSavedState);
  EXPECT_TRUE(DosFileExists("C:\\tobrek.pak"));
  EXPECT_EQ(forms::ListCount(page_name::kWarnings, control_name::kWarningList), static_cast<int>(kItems.size()));
  EXPECT_TRUE(BoxesHadBlackButtonText());

  // Another name then works, and ends the run as an export does.
  EXPECT_EQ(Run("A-e Enter Enter"), 0);
  EXPECT_EQ(services_.ReadHostFile('C', "EXPORT.TXT"), Exported(kHeader));
}

INSTANTIATE_TEST_SUITE_P(Names, FailedExport,
                         ::testing::Values(FailedExportCase{"C:\\NODIR\\OUT.TXT", "path not found"},
                                           FailedExportCase{"D:\\OUT.TXT", "write-protected"},
                                           FailedExportCase{"Q:\\OUT.TXT", "not ready"},
                                           FailedExportCase{"C:\\BAD|NAME.TXT", "not a valid DOS name"},
                                           // The setup's own files, in any spelling DOS takes.
                                           FailedExportCase{"C:\\tobrek.pak", "tobrek.pak is the Setup Wizard's own file"},
                                           FailedExportCase{"c:\\KVSETUP.INS", "kvsetup.ins is the Setup Wizard's own file"},
                                           // Whether they exist now or not: the clean exit would delete the
                                           // export, or a later step write over it.
                                           FailedExportCase{"C:\\kvsetup.DEC", "kvsetup.dec is the Setup Wizard's own file"},
                                           FailedExportCase{"C:\\KV\\..\\.\\KVUPD.EXE", "KVUPD.EXE is the Setup Wizard's own file"},
                                           FailedExportCase{"kvsetup.tmp", "kvsetup.tmp is the Setup Wizard's own file"},
                                           FailedExportCase{"C:\\KVSWERRS.12", "KVSWERRS.12 is the Setup Wizard's own file"},
                                           FailedExportCase{"C:\\kv299.exe", "KV299.EXE is the Setup Wizard's own file"},
                                           FailedExportCase{"C:\\KV\\KV06.DAT", "C:\\KV\\kv06.dat is the Setup Wizard's own file"},
                                           FailedExportCase{"\\KV\\test.$$$", "C:\\KV\\TEST.$$$ is the Setup Wizard's own file"}),
                         [](const auto& p) { return test::ParamName(p.param.why); });

// Text writes to one file fail as a full drive does, once `budget` bytes have gone
// into it: what fits is written, the rest is refused.
class FullDrive final : public test::OneFileWrapper {
 public:
  FullDrive(DosFiles& inner, const std::string& path, std::size_t budget)
      : OneFileWrapper(inner, path), budget_(budget) {}
  void WriteText(FileHandle file, std::string_view text, bool endLine) override {
    if (!Watched(file)) return inner().WriteText(file, text, endLine);
    const std::string bytes = std::string(text) + (endLine ? "\r\n" : "");
    const std::size_t fits = std::min(bytes.size(), budget_);
    inner().WriteText(file, bytes.substr(0, fits), false);
    budget_ -= fits;
    if (fits < bytes.size()) throw DosError(DosErrorCode::kDiskFull, path(), "cannot write: disk full");
  }

 private:
  std::size_t budget_;
};

TEST_F(WarningsPage, ANewFileCutShortByAFullDriveIsRemoved) {
  FullDrive full(services_.files(), "EXPORT.TXT", 60);
  UseFiles(full);
  EXPECT_EQ(Run("A-e Enter snap Enter"), std::nullopt);
  EXPECT_TRUE(Snapped("The export to EXPORT.TXT failed: cannot write: disk full."));
  EXPECT_FALSE(std::filesystem::exists(services_.DriveDir('C') / "EXPORT.TXT"));
  EXPECT_EQ(ShownPage(), page_name::kWarnings);
}

// An existing file keeps what it had; what was appended before the drive filled up
// stays after it, as appending leaves it.
TEST_F(WarningsPage, AnExistingFileKeepsItsContentWhenTheDriveFills) {
  services_.WriteHostFile('C', "EXPORT.TXT", "an earlier export\r\n");
  FullDrive full(services_.files(), "EXPORT.TXT", 60);
  UseFiles(full);
  EXPECT_EQ(Run("A-e Enter snap Enter"), std::nullopt);
  EXPECT_TRUE(Snapped("The export to EXPORT.TXT failed: cannot write: disk full."));
  EXPECT_EQ(services_.ReadHostFile('C', "EXPORT.TXT"), "an earlier export\r\n" + Exported(kHeader).substr(0, 60));
  EXPECT_EQ(services_.ReadHostFile('C', "kvsetup.ins"), kSavedState);
}

// --- Okay and Cancel; the installation run ------------------------------------------------

TEST_F(WarningsPage, CancelDeletesTheStateFileAndEnds) {
  EXPECT_EQ(Run("A-c"), 0);
  EXPECT_FALSE(DosFileExists("C:\\kvsetup.ins"));
  EXPECT_FALSE(DosFileExists("C:\\tobrek.pak"));
  EXPECT_FALSE(DosFileExists("C:\\EXPORT.TXT"));
}

// An installation with one finding (COMM.CFG): the ready-to-copy page's Next runs the
// checks and stops at the warnings page; Okay goes on past them to the migration tool.
class UpgradeRun : public PageFlow {
 protected:
  void SetUp() override {
    PageFlow::SetUp();
    std::vector<test::StoredFile> package = {{"0KVUPD.EXE", "#!/bin/sh\n"}, {"1KV.EXE", "mailer"}};
    for (int n = 1; n <= 22; ++n) {
      package.push_back({"0KVSWERRS." + std::to_string(n), "WARNING: finding " + std::to_string(n) + "\r\n"});
    }
    services_.WriteHostFile('C', "tobrek.pak", test::LayOutPackage(package));
    services_.WriteHostFile('C', "KV/KV.EXE", "old mailer");
    services_.WriteHostFile('C', "KV/KORVANE.PRM", "Korvane 2.3\r\n2\r\n3\r\n4\r\n5\r\nC:\\KV\\AREAS\r\n");
    services_.WriteHostFile('C', "KV/COMM.CFG", "old settings");
  }
};

TEST_F(UpgradeRun, FromTheDirectoryPageToTheWarningsAndOnToTheMigrationTool) {
  Open(page_name::kDirectory);
  ASSERT_EQ(Run("A-n"), std::nullopt);
  ASSERT_EQ(ShownPage(), page_name::kUpgrade);
  ASSERT_EQ(Run("A-u"), std::nullopt);
  ASSERT_EQ(ShownPage(), page_name::kReadyToCopy);
  EXPECT_EQ(StateFileLines(), std::vector<std::string>{});

  ASSERT_EQ(Run("A-n"), std::nullopt);
  ASSERT_EQ(ShownPage(), page_name::kWarnings);
  EXPECT_EQ(StateFileLines(), std::vector<std::string>{}) << "not committed at the warnings page";
  std::vector<std::string> items;
  for (int i = 0; i < forms::ListCount(page_name::kWarnings, control_name::kWarningList); ++i)
    items.push_back(forms::ReadItem(page_name::kWarnings, control_name::kWarningList, i));
  EXPECT_NE(std::find(items.begin(), items.end(), "WARNING: finding 4"), items.end()) << "COMM.CFG found";
  EXPECT_TRUE(services_.started().empty());

  try {
    Press("A-o");
    FAIL() << "Okay came back";
  } catch (const test::ProgramStartedInPlace& start) {
    EXPECT_EQ(start.started.program, "C:\\KVUPD.EXE");
    EXPECT_EQ(start.started.tail, "C:");
  }
  EXPECT_EQ(forms::ListCount(page_name::kWarnings, control_name::kWarningList), 0) << "the run empties the list";
  // Committed just before the tool starts, for the second run.
  EXPECT_EQ(StateFileLines(),
            (std::vector<std::string>{"C:\\KV\\", "C:", " 1 ", " 1 ", " 1 ", " 1 ", " 1 ", " 0 "}));
  EXPECT_EQ(services_.ReadHostFile('C', "kvsetup.dec"), " 0 \r\n 1 \r\n") << "stale files to go, no new tree";
}

// The upgrade page chooses every component and leaves the environments and the
// warning choice as they are.
TEST_F(UpgradeRun, UpgradeTicksTheComponentsOnly) {
  Wizard().targetDir = TargetDir::FromSaved("C:\\KV\\");
  Wizard().CurrentDrive = "C:";
  for (const char* box : {control_name::kMainProgram, control_name::kInternetUtilities, control_name::kHtmlSamples})
    forms::SetValue(page_name::kComponents, box, 0);
  forms::SetValue(page_name::kEnvironment, control_name::kWindows, 0);
  forms::SetValue(page_name::kEnvironment, control_name::kOs2, 1);
  forms::SetValue(page_name::kUpgrade, control_name::kShowIssues, 0);
  Open(page_name::kUpgrade);
  ASSERT_EQ(Run("A-u"), std::nullopt);
  EXPECT_EQ(ShownPage(), page_name::kReadyToCopy);
  EXPECT_EQ(StateFileLines(), std::vector<std::string>{});
  const SetupAnswers answers = AnswersFromPages();
  EXPECT_TRUE(answers.mainProgram && answers.internetUtilities && answers.htmlSamples);
  EXPECT_FALSE(answers.windows);
  EXPECT_TRUE(answers.os2);
  EXPECT_FALSE(answers.showIssues);
}

// A directory the run cannot make is said by the run, and the directory page comes
// back: the ready-to-copy page's Next reached the run in its first mode.
TEST_F(UpgradeRun, ReadyToCopyNextStartsTheRunThatChecksTheDirectory) {
  // A file where a level of the directory belongs: it cannot be made.
  services_.WriteHostFile('C', "NO", "a file");
  Wizard().targetDir = TargetDir::FromSaved("C:\\NO\\SUCH\\");
  Wizard().CreateDirFlag = 1;
  Open(page_name::kReadyToCopy);
  ASSERT_EQ(Run("A-n snap Enter"), std::nullopt);
  EXPECT_TRUE(Snapped("cannot be created"));
  EXPECT_EQ(ShownPage(), page_name::kDirectory);
}

// The warnings page's Okay looks at the directory again: one gone since the checks is
// said, and the directory page comes back in place of the installing page.
TEST_F(UpgradeRun, OkayOnADirectoryGoneSinceTheChecksGoesBackToTheDirectoryPage) {
  Wizard().targetDir = TargetDir::FromSaved("C:\\KV\\");
  Wizard().CurrentDrive = "C:";
  Open(page_name::kReadyToCopy);
  ASSERT_EQ(Run("A-n"), std::nullopt);
  ASSERT_EQ(ShownPage(), page_name::kWarnings);
  std::filesystem::remove_all(services_.DriveDir('C') / "KV");
  ASSERT_EQ(Run("A-o snap Enter"), std::nullopt);
  EXPECT_TRUE(Snapped("C:\\KV does not exist"));
  EXPECT_EQ(ShownPage(), page_name::kDirectory);
  EXPECT_EQ(StateFileLines(), std::vector<std::string>{}) << "not committed";
}

}  // namespace
}  // namespace kv::wizard_test
