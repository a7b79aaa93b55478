// The installation run as its three callers enter it: the order of its steps, the
// stop at the warnings page and the answers it hands back, the hand-off to the
// migration tool, and a target directory that cannot be made.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/forms/forms.h"
#include "run/installation_run.h"
#include "shared/run_context.h"
#include "support/drives/forwarding_dos_files.h"
#include "support/drives/recording_files.h"
#include "support/drives/small_drive.h"
#include "support/installation/installation_fixture.h"
#include "support/screen_words.h"
#include "wizard/page_names.h"

namespace kv {
namespace {

using test::Outcome;
using test::ParameterFile;
using test::RunToEnd;

constexpr const char* kWarningsPageWords = "The Setup Wizard has found potential problems";

class Run : public test::InstallationTest {
 protected:
  void SetUp() override {
    WriteReleasePackage();
    SetComponents(1, 1, 1);
    answers_.showIssues = true;
  }

  // The finish deletes the package: a test of several runs lays it out again.
  void WriteReleasePackage() {
    WritePackage(test::PackageWith({{"1KV.EXE", "MZ new mailer"}, {"1KV01.299", "overlay"}, {"3SAMPHTML.ZIP", "PK"}}));
  }

  // An installation of the 2.x series with one finding (a semaphore file).
  void ExistingInstallation(const std::string& dir = "KV") {
    const std::string prefix = dir.empty() ? "" : dir + "/";
    services_.WriteHostFile('C', prefix + "KV.EXE", "MZ old mailer");
    services_.WriteHostFile('C', prefix + "KORVANE.PRM", ParameterFile("Korvane 2.99"));
    services_.WriteHostFile('C', prefix + "RURIDE.BSY", "");
  }

  void FillWarningList() {
    for (const char* item : {"left from", "an earlier run"})
      forms::AddItem(page_name::kWarnings, control_name::kWarningList, item);
  }

  bool StartedMigrationTool(const Outcome& outcome) const {
    return outcome.started && outcome.started->program == "X:\\KVUPD.EXE";
  }
};

TEST_F(Run, FindingsStopAtTheWarningsPageWhenTheUserAskedForThem) {
  ExistingInstallation();
  FillWarningList();
  forms::ShowPage(page_name::kReadyToCopy);
  RunStop stop{};
  const Outcome outcome = RunToEnd([&] { stop = Install(EntryMode::kReadyToCopy); });
  ASSERT_TRUE(outcome.returned);
  EXPECT_EQ(stop.page, RunStop::Page::kWarnings);
  EXPECT_EQ(stop.answers, answers_);
  EXPECT_EQ(WarningBlocks(), std::vector<int>{21});
  EXPECT_NE(ScreenText().find(kWarningsPageWords), std::string::npos) << ScreenText();
  EXPECT_EQ(ScreenText().find("Installing Korvane"), std::string::npos) << ScreenText();
  EXPECT_EQ(ScreenText().find("Ready to Copy Files"), std::string::npos) << ScreenText();
  // The installing page was set up before the checks, and C3 waits for the next run.
  EXPECT_EQ(forms::GetCaption(page_name::kInstalling, control_name::TaskMark(2)), "\xFB ");
  EXPECT_EQ(forms::GetCaption(page_name::kInstalling, control_name::TaskMark(3)), "");
  EXPECT_TRUE(HostExists('C', "KV/RURIDE.BSY"));
  // Not committed: an interrupted warnings page leaves nothing that would resume.
  EXPECT_EQ(HostNames('X', ""), (std::vector<std::string>{"tobrek.pak"}));
}

TEST_F(Run, FindingsNotAskedForAreKeptAndTheRunGoesOn) {
  ExistingInstallation();
  answers_.showIssues = false;
  const Outcome outcome = RunToEnd([this] { Install(EntryMode::kReadyToCopy); });
  EXPECT_TRUE(StartedMigrationTool(outcome));
  EXPECT_EQ(WarningBlocks(), std::vector<int>{21});
  EXPECT_EQ(forms::GetCaption(page_name::kInstalling, control_name::TaskMark(3)), "\xFB ");
}

TEST_F(Run, NoFindingsGoOnThoughTheUserAskedForThem) {
  ExistingInstallation();
  std::filesystem::remove(services_.DriveDir('C') / "KV" / "RURIDE.BSY");
  const Outcome outcome = RunToEnd([this] { Install(EntryMode::kReadyToCopy); });
  EXPECT_TRUE(StartedMigrationTool(outcome));
  EXPECT_TRUE(WarningList().empty());
}

TEST_F(Run, ContinuedAndResumedRunsEmptyTheListAndSkipTheChecks) {
  struct Case {
    EntryMode mode;
    bool handOff;
  };
  for (const Case c : {Case{EntryMode::kAfterWarnings, true}, Case{EntryMode::kResumed, false}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    ExistingInstallation();
    FillWarningList();
    std::filesystem::remove(services_.DriveDir('X') / "KVUPD.EXE");
    const Outcome outcome = RunToEnd([&] { Install(c.mode); });
    EXPECT_TRUE(WarningList().empty());
    if (c.handOff) {
      EXPECT_TRUE(StartedMigrationTool(outcome));
      EXPECT_TRUE(HostExists('C', "KV/RURIDE.BSY"));
    } else {
      // No tool: the stale files go, the copy runs and the new mailer starts.
      ASSERT_TRUE(outcome.started);
      EXPECT_EQ(outcome.started->program, "KV");
      EXPECT_EQ(outcome.started->currentDirectory, "C:\\KV");
      EXPECT_EQ(services_.ReadHostFile('C', "KV/KV.EXE"), "MZ new mailer");
      EXPECT_FALSE(HostExists('X', "KVUPD.EXE"));
    }
    forms::EnterFormsDisplay();
  }
}

TEST_F(Run, HandOffStartsTheToolOnTheWorkDriveWithTheDriveAsArgument) {
  for (const EntryMode mode : {EntryMode::kReadyToCopy, EntryMode::kAfterWarnings}) {
    SCOPED_TRACE(static_cast<int>(mode));
    test::TestServices services(test::InstallationDrives("CD"));
    CreateWizardPages();
    forms::EnterFormsDisplay();
    run_.package.path = "D:\\tobrek.pak";
    services.WriteHostFile('D', "tobrek.pak", test::LayOutPackage(test::PackageWith({{"1KV.EXE", "MZ"}})));
    services.WriteHostFile('D', "kvsetup.ins", "C:\\KV\\\r\n");
    // A parameter file without KV.EXE: no checks, but the settings are there to migrate.
    services.WriteHostFile('C', "KV/KORVANE.PRM", ParameterFile("Korvane 2.50"));
    const Outcome outcome = RunToEnd([&] { Install(mode); });
    ASSERT_TRUE(outcome.started);
    EXPECT_EQ(outcome.started->program, "D:\\KVUPD.EXE");
    EXPECT_EQ(outcome.started->tail, "D:");
    EXPECT_EQ(services.ReadHostFile('D', "KVUPD.EXE"), test::kMigrationToolBytes);
    EXPECT_TRUE(WarningList().empty());
    // The resumed run needs both; nothing of the installation has changed yet.
    EXPECT_TRUE(std::filesystem::exists(services.DriveDir('D') / "kvsetup.ins"));
    EXPECT_TRUE(std::filesystem::exists(services.DriveDir('D') / "tobrek.pak"));
    EXPECT_FALSE(std::filesystem::exists(services.DriveDir('C') / "KV" / "KV.EXE"));
    EXPECT_FALSE(std::filesystem::exists(services.DriveDir('C') / "KV" / "INBOUND"));
  }
}

// The directory as the directory page confirms it is where the checks look, a drive
// root and a field with trailing blanks included.
TEST_F(Run, ChecksLookInTheConfirmedDirectory) {
  struct Case {
    const char* field;
    const char* dir;  // below drive C, the existing installation
  };
  const Case cases[] = {{"C:\\KV\\", "KV"}, {"C:\\KV\\   ", "KV"}, {"C:\\KV  ", "KV"}, {"C:\\", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    ExistingInstallation(c.dir);
    target_ = *TargetDir::FromField(c.field);
    const Outcome outcome = RunToEnd([this] { Install(EntryMode::kReadyToCopy); });
    ASSERT_TRUE(outcome.returned);
    EXPECT_EQ(WarningBlocks(), std::vector<int>{21});
  }
}

// Without a parameter file the old settings cannot be carried over: the run hands
// back the answers with the main program off, for the run that goes on.
TEST_F(Run, MissingParameterFileHandsBackTheMainProgramOff) {
  services_.WriteHostFile('C', "KV/KV.EXE", "MZ old mailer");
  RunStop stop{};
  ASSERT_TRUE(RunToEnd([&] { stop = Install(EntryMode::kReadyToCopy); }).returned);
  EXPECT_EQ(stop.page, RunStop::Page::kWarnings);
  EXPECT_EQ(WarningBlocks(), std::vector<int>{11});
  SetupAnswers expected = answers_;
  expected.mainProgram = false;
  EXPECT_EQ(stop.answers, expected);
}

TEST_F(Run, NewDirectoryIsMadeThenPreparedAndFilled) {
  createDirFlag_ = 1;
  target_ = *TargetDir::FromField("C:\\NEW ");
  test::RecordingFiles recording(services_.files());
  test::FilesInPlace using_(recording);
  const Outcome outcome = RunToEnd([this] { Install(EntryMode::kReadyToCopy); });
  ASSERT_TRUE(outcome.started);
  EXPECT_EQ(outcome.started->program, "KV");
  EXPECT_EQ(outcome.started->currentDirectory, "C:\\NEW");
  ASSERT_FALSE(recording.madeDirectories.empty());
  EXPECT_EQ(recording.madeDirectories.front(), "C:\\NEW");
  EXPECT_EQ(recording.madeDirectories.size(), 9u);
  EXPECT_EQ(HostNames('C', "NEW"), (std::vector<std::string>{"BADECHO", "DATA", "INBOUND", "KV.EXE", "KV01.299",
                                                             "MESSAGES", "QUEUE", "SAMPHTML.ZIP", "kv06.dat"}));
}

// A directory whose parents are missing too is made level by level.
TEST_F(Run, NewDirectoryIsMadeWithEveryMissingLevel) {
  createDirFlag_ = 1;
  target_ = *TargetDir::FromField("C:\\FIDO\\NODE\\KV");
  const Outcome outcome = RunToEnd([this] { Install(EntryMode::kReadyToCopy); });
  ASSERT_TRUE(outcome.started);
  EXPECT_EQ(outcome.started->currentDirectory, "C:\\FIDO\\NODE\\KV");
  EXPECT_EQ(services_.ReadHostFile('C', "FIDO/NODE/KV/KV.EXE"), "MZ new mailer");
  EXPECT_TRUE(HostExists('C', "FIDO/NODE/KV/QUEUE/AFIXCTRL"));
}

TEST_F(Run, DirectoryMadeSinceTheDirectoryPageLookedIsUsed) {
  createDirFlag_ = 1;
  target_ = TargetDir::FromSaved("C:\\NEW\\");
  std::filesystem::create_directories(services_.DriveDir('C') / "NEW");
  const Outcome outcome = RunToEnd([this] { Install(EntryMode::kReadyToCopy); });
  ASSERT_TRUE(outcome.started);
  EXPECT_EQ(outcome.started->currentDirectory, "C:\\NEW");
  EXPECT_EQ(services_.ReadHostFile('C', "NEW/KV.EXE"), "MZ new mailer");
}

// A directory the user agreed to create but that cannot be made: said in an "Error"
// box before anything is copied, and the run stops for the directory page (which the
// wizard shows) to choose another.
TEST_F(Run, UncreatableTargetDirGoesBackToTheDirectoryPage) {
  struct Case {
    const char* what;
    const char* targetDir;
    const char* said;
  };
  const Case cases[] = {
      {"a file where a level belongs", "C:\\FILE.TXT\\KV\\", "The directory C:\\FILE.TXT\\KV cannot be created"},
      {"the drive is write-protected", "R:\\KV\\", "The directory R:\\KV cannot be created"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestServices services(test::InstallationDrives("CXR", "R"));
    run_.package.path = "X:\\tobrek.pak";
    services.WriteHostFile('X', "tobrek.pak", test::LayOutPackage(test::PackageWith({{"1KV.EXE", "MZ"}})));
    services.WriteHostFile('C', "FILE.TXT", "a file");
    createDirFlag_ = 1;
    target_ = TargetDir::FromSaved(c.targetDir);
    recorded_ = {};
    RunStop stop{};
    const Outcome outcome = RunToEnd([&] { stop = InstallRecorded(EntryMode::kReadyToCopy); });
    ASSERT_TRUE(outcome.returned);
    EXPECT_EQ(stop.page, RunStop::Page::kDirectory);
    ASSERT_EQ(recorded_.errors.size(), 1u);
    EXPECT_EQ(recorded_.errors[0].rfind(c.said, 0), 0u) << recorded_.errors[0];
    // The box is the last the run shows: no other page after it.
    EXPECT_EQ(recorded_.calls.back(), "ShowError " + recorded_.errors[0]);
    EXPECT_EQ(test::AllHostFiles(services, 'C'), std::vector<std::string>{"FILE.TXT"});
    EXPECT_EQ(test::AllHostFiles(services, 'R'), std::vector<std::string>{});
    EXPECT_EQ(test::AllHostFiles(services, 'X'), std::vector<std::string>{"tobrek.pak"});
  }
}

// Once committed, a run that fails keeps its StateFile: the error, then that the next
// start completes the installation and how to start over instead.
TEST_F(Run, ACommittedRunThatFailsKeepsTheStateFileAndSaysTheNextStartCompletesIt) {
  services_.WriteHostFile('C', "KV/KV01.299", "an overlay that cannot be replaced");
  ::chmod((services_.DriveDir('C') / "KV/KV01.299").c_str(), 0444);
  services_.AddKeys("Enter");
  const Outcome outcome = RunToEnd([this] { Install(EntryMode::kReadyToCopy); });
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_FALSE(outcome.started);
  EXPECT_TRUE(HostExists('X', "kvsetup.ins"));
  // The error may take two rows; the advice follows it.
  const auto rows = services_.ScreenRows();
  EXPECT_NE(rows[0].find("C:\\KV\\KV01.299"), std::string::npos) << rows[0];
  std::size_t row = 1;
  while (row < rows.size() && test::TrimRight(rows[row]).rfind("The installation into", 0) != 0) ++row;
  ASSERT_LE(row + 3, rows.size()) << test::ScreenWords(rows);
  EXPECT_EQ(test::TrimRight(rows[row]), "The installation into C:\\KV\\ is not complete.");
  EXPECT_EQ(test::TrimRight(rows[row + 1]),
            "The next start of the Setup Wizard completes it. To start over instead, delete");
  EXPECT_EQ(test::TrimRight(rows[row + 2]), "X:\\kvsetup.ins first; an upgrade then migrates the settings again.");
}

TEST_F(Run, StaleFilesGoOnlyWithTheMainProgramFiles) {
  for (const int check1 : {1, 0}) {
    SCOPED_TRACE(check1);
    WriteReleasePackage();
    ExistingInstallation();
    services_.WriteHostFile('C', "KV/KV05.250", "old overlay");
    SetComponents(check1, 1, 1);
    test::RecordingFiles recording(services_.files());
    test::FilesInPlace using_(recording);
    const Outcome outcome = RunToEnd([this] { Install(EntryMode::kResumed); });
    ASSERT_TRUE(outcome.started);
    EXPECT_EQ(HostExists('C', "KV/KV05.250"), check1 == 0);
    EXPECT_EQ(services_.ReadHostFile('C', "KV/KV.EXE"), check1 ? "MZ new mailer" : "MZ old mailer");
    // A resumed run never prepares the directory.
    EXPECT_TRUE(recording.madeDirectories.empty());
    forms::EnterFormsDisplay();
  }
}

// An upgrade whose copy fails before it reaches the mailer (a read-only file the
// release replaces, earlier in its order) leaves the old mailer and its overlay in
// place: the stale-file removal leaves what the release brings to the copy, and
// deletes only what nothing replaces.
TEST_F(Run, UpgradeThatFailsInTheCopyLeavesTheMailer) {
  WritePackage(test::PackageWith({{"1AMERICA.COS", "new table"}, {"1KV.EXE", "MZ new mailer"}, {"1KV01.299", "overlay"}}));
  ExistingInstallation();
  services_.WriteHostFile('C', "KV/KV01.299", "old overlay");
  services_.WriteHostFile('C', "KV/KV05.250", "old overlay of another release");
  services_.WriteHostFile('C', "KV/AMERICA.COS", "the sysop's table");
  std::filesystem::permissions(services_.DriveDir('C') / "KV" / "AMERICA.COS", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  services_.AddKeys("Enter");
  const Outcome outcome = RunToEnd([this] { Install(EntryMode::kResumed); });
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_NE(services_.ScreenRows()[0].find("C:\\KV\\AMERICA.COS"), std::string::npos) << ScreenText();
  EXPECT_EQ(services_.ReadHostFile('C', "KV/KV.EXE"), "MZ old mailer");
  EXPECT_EQ(services_.ReadHostFile('C', "KV/KV01.299"), "old overlay");
  EXPECT_EQ(services_.ReadHostFile('C', "KV/AMERICA.COS"), "the sysop's table");
  EXPECT_FALSE(HostExists('C', "KV/KV05.250")) << "nothing replaces it";
  EXPECT_FALSE(HostExists('C', "KV/KVNEW.$$$"));
}

// The room check against a drive C of `cluster`-byte clusters that really holds no
// more than it says it has free: the run is refused when the copy's peak would not
// fit, and with exactly that much free it completes. The peak is the largest, over
// the copy order, of what the earlier entries took in place of their old files plus
// the entry being copied whole (it is written beside its old file), in whole clusters;
// then the hand-off file; and in a new directory first its missing levels and the
// eight subdirectories, a cluster each.
struct RoomCase {
  const char* name;
  std::vector<test::StoredFile> components;
  std::vector<std::pair<std::string, std::string>> existing;  // below C:, before the run
  std::int64_t cluster;
  std::int64_t neededClusters;  // the peak
  const char* target = "C:\\KV\\";
  const char* hostDir = "KV";
  EntryMode mode = EntryMode::kAfterWarnings;
};

void PrintTo(const RoomCase& c, std::ostream* out) { *out << c.name; }

const test::StoredFile kTinyMailer = {"1KV.EXE", "M"};

// "12,345": as the Error box writes a figure.
std::string Grouped(std::int64_t value) {
  std::string digits = std::to_string(value);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

std::vector<test::StoredFile> SmallFiles(int count) {
  std::vector<test::StoredFile> files = {kTinyMailer};
  for (int i = 0; i < count; ++i) files.push_back({"1F" + std::to_string(i) + ".TXT", std::string(100, 'f')});
  return files;
}

const RoomCase kRoomCases[] = {
    // KV.EXE 1 cluster, A.BIN 2, then B.BIN 2 beside its old 4: 5 at the peak.
    // Counted as the total change plus the largest file, it would seem to need 1,001
    // bytes, and the copy would run out at B.BIN.
    {"LateShrinkingFile",
     {kTinyMailer, {"1A.BIN", std::string(1000, 'a')}, {"1B.BIN", std::string(1000, 'b')}},
     {{"KV/B.BIN", std::string(2000, 'o')}},
     512,
     5},
    // 41 files of at most 100 bytes take 41 clusters, not 4,101 bytes, and the
    // hand-off one more.
    {"ManySmallFilesTakeAClusterEach", SmallFiles(40), {}, 4096, 42},
    // KV.EXE 2, then the samples 1 beside their old 1: 3; a file kept as it is takes
    // nothing.
    {"KeptAndReplacedFiles",
     {{"1KV.EXE", std::string(1000, 'k')}, {"3SAMPHTML.ZIP", std::string(500, 's')}, {"3JUNK.HTM",
      std::string(4000, 'j')}},
     {{"KV/SAMPHTML.ZIP", std::string(300, 'o')}, {"KV/JUNK.HTM", "the sysop's own page"}},
     512,
     3},
    // The temporary copy a cut-off run left goes at the first copy: its 3 clusters
    // hold KV.EXE's 1 and A.BIN's 2, and the hand-off needs one more.
    {"TemporaryCopyLeftBehind", {kTinyMailer, {"1A.BIN", std::string(1000, 'a')}},
     {{"KV/KVNEW.$$$", std::string(1536, 't')}}, 512, 1},
    // Two missing levels and eight subdirectories, then KV.EXE, then the hand-off.
    {"NewDirectoryWithItsTree", {{"1KV.EXE", std::string(100, 'k')}}, {}, 512, 12, "C:\\NEW\\SUB\\", "NEW/SUB",
     EntryMode::kReadyToCopy},
};

class Room : public Run, public ::testing::WithParamInterface<RoomCase> {};

TEST_P(Room, TooLittleIsSaidBeforeAnythingChangesAndEnoughCompletes) {
  const RoomCase& c = GetParam();
  answers_.showIssues = false;
  target_ = TargetDir::FromSaved(c.target);
  createDirFlag_ = 1;
  for (const bool enough : {false, true}) {
    SCOPED_TRACE(enough ? "enough" : "one cluster short");
    std::filesystem::remove_all(services_.DriveDir('C'));
    std::filesystem::create_directories(services_.DriveDir('C'));
    if (c.mode != EntryMode::kReadyToCopy) std::filesystem::create_directories(services_.DriveDir('C') / "KV");
    for (const auto& [path, bytes] : c.existing) services_.WriteHostFile('C', path, bytes);
    WritePackage(test::PackageWith(c.components));
    const std::vector<std::string> before = test::AllHostFiles(services_, 'C');
    const std::int64_t free = enough ? c.neededClusters : c.neededClusters - 1;
    if (free < 0) continue;
    test::SmallDrive drive(services_.files(), services_.DriveDir('C'), c.cluster, free);
    test::FilesInPlace inPlace(drive);
    recorded_ = {};
    RunStop stop{};
    const Outcome outcome = RunToEnd([&] { stop = InstallRecorded(c.mode); });
    if (!enough) {
      ASSERT_TRUE(outcome.returned);
      EXPECT_EQ(stop.page, RunStop::Page::kDirectory);
      const std::string needed = Grouped(c.neededClusters * c.cluster);
      const std::string freeBytes = Grouped(free * c.cluster);
      ASSERT_EQ(recorded_.errors.size(), 1u);
      const std::string& said = recorded_.errors[0];
      EXPECT_EQ(said.rfind("There is not enough room on drive C: for the", 0), 0u) << said;
      EXPECT_NE(said.find("it needs " + needed + " bytes, and " + freeBytes + " bytes are free"), std::string::npos)
          << said;
      EXPECT_EQ(test::AllHostFiles(services_, 'C'), before) << "changed, or a folder made, without room";
      EXPECT_FALSE(HostExists('X', "kvsetup.ins")) << "committed without room";
    } else {
      ASSERT_TRUE(outcome.started) << "the copy did not complete on a drive of that much room: "
                                   << (recorded_.errors.empty() ? "" : recorded_.errors.back());
      EXPECT_EQ(outcome.started->program, "KV");
      for (const test::StoredFile& file : c.components) {
        const std::string name = file.name.substr(1);
        if (name == "JUNK.HTM") continue;  // kept as it is
        EXPECT_EQ(services_.ReadHostFile('C', std::string(c.hostDir) + "/" + name), file.bytes) << name;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Room, ::testing::ValuesIn(kRoomCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Installed into the work-drive root, a release file named like a work file would
// take the place of the package or the StateFile the run still needs.
TEST_F(Run, ReleaseFileNamedLikeAWorkFileIsRefusedInTheWorkDriveRoot) {
  for (const char* entry : {"3KVSETUP.INS", "2TOBREK.PAK", "1KVSWERRS.7"}) {
    SCOPED_TRACE(entry);
    WritePackage(test::PackageWith({{"1KV.EXE", "MZ"}, {entry, "a release file"}}));
    target_ = TargetDir::FromSaved("X:\\");
    recorded_ = {};
    RunStop stop{};
    ASSERT_TRUE(RunToEnd([&] { stop = InstallRecorded(EntryMode::kReadyToCopy); }).returned);
    EXPECT_EQ(stop.page, RunStop::Page::kDirectory);
    ASSERT_EQ(recorded_.errors.size(), 1u);
    EXPECT_EQ(recorded_.errors[0].rfind(std::string("The release file ") + (entry + 1), 0), 0u) << recorded_.errors[0];
    EXPECT_EQ(HostNames('X', ""), std::vector<std::string>{"tobrek.pak"});
  }
  // Anywhere else the same names are files like any other.
  target_ = TargetDir::FromSaved("C:\\KV\\");
  createDirFlag_ = 1;
  EXPECT_TRUE(RunToEnd([this] { Install(EntryMode::kReadyToCopy); }).started);
  EXPECT_EQ(services_.ReadHostFile('C', "KV/KVSWERRS.7"), "a release file");
}

}  // namespace
}  // namespace kv
