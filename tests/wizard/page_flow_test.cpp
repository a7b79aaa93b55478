// The handlers of the welcome, directory, typical/custom, components, environment and
// ready-to-copy pages, driven by keys as a user would, and the flow between them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "page_flow.h"
#include "platform/forms/forms.h"
#include "shared/run_context.h"
#include "support/drives/recording_files.h"
#include "support/host_files.h"
#include "wizard/page_names.h"

namespace kv::wizard_test {
namespace {

// A typed constant, because EXPECT_EQ cannot work out a type from bare braces. StateFileLines
// gives the same empty list when the file does not exist.
const std::vector<std::string> kNoStateFile = {};

// --- The directory page ----------------------------------------------------------------

struct DirectoryCase {
  const char* name;
  const char* field;                   // InstallDir as typed
  std::vector<std::string> hostDirs;   // folders below C: that exist
  std::vector<std::string> hostFiles;  // files below C: that exist
  const char* answer;                  // keys for the box that comes, "" for none
  const char* const* box;              // title and text of that box, nullptr for none
  // What ConfirmedDir gives afterwards. It is "" when the text was refused as a name, but a
  // missing drive, a write-protected one or a file in the way leaves the directory set although
  // the page stays.
  const char* targetDir;
  const char* page;                    // on top afterwards
  int createDirFlagBefore, createDirFlag;
};

void PrintTo(const DirectoryCase& c, std::ostream* out) { *out << c.name; }

// Each pair is the box's title and a piece of its text. Both are searched for in the snapshot, so
// a fragment is enough.
constexpr const char* kCreateIt[] = {"Installation", "That directory doesn't exist. Create it?"};
constexpr const char* kEnterOne[] = {"Error", "You must enter a directory to install or upgrade."};
constexpr const char* kCannotWrite[] = {"Error", "The directory D: cannot be written to"};
// What DOS would refuse is said when Next is pressed, before anything is offered.
constexpr const char* kBlank[] = {"Error", "holds a blank, which DOS does not allow"};
constexpr const char* kTooLong[] = {"Error", "\"FIDONETMAILER\" has more than 8 characters"};
constexpr const char* kDevice[] = {"Error", "is the name of the DOS device CON"};
constexpr const char* kDeviceWithExtension[] = {"Error", "is the name of the DOS device COM1"};
constexpr const char* kNoDrive[] = {"Error", "drive Q: is not available"};
constexpr const char* kAFile[] = {"Error", "C:\\FILE.TXT is a file, not a directory"};
constexpr const char* kTooDeep[] = {"Error", "too deep for DOS"};
constexpr const char* kAboveTheRoot[] = {"Error", "leads above the root of drive C:"};

// The last two numbers are CreateDirFlag before and after. An existing directory or an empty field
// clears it, Yes to creating sets it, and No or a refused name leaves it:
// "MissingAndNoKeepsTheFlag" goes from 1 to 1, its twin from 0 to 0. The upgrade page comes only
// when KV.EXE and KORVANE.PRM are both there, one alone leads to the setup type page. Trailing
// blanks are dropped, while leading ones count as part of the name and are refused.
const DirectoryCase kDirectoryCases[] = {
    {"GainsTrailingBackslash", "C:\\KV", {"KV"}, {}, "", nullptr, "C:\\KV\\", page_name::kSetupType, 1, 0},
    {"KeepsItsBackslash", "C:\\KV\\", {"KV"}, {}, "", nullptr, "C:\\KV\\", page_name::kSetupType, 0, 0},
    {"DriveRootUnchanged", "C:\\", {}, {}, "", nullptr, "C:\\", page_name::kSetupType, 0, 0},
    {"TrailingBlanksDropped", "C:\\KV   ", {"KV"}, {}, "", nullptr, "C:\\KV\\", page_name::kSetupType, 0, 0},
    {"LeadingBlanksAreNoDosName", "  C:\\KV", {"KV"}, {}, "Enter", kBlank, "", page_name::kDirectory, 0, 0},
    {"EmptyField", "", {}, {}, "Enter", kEnterOne, "", page_name::kDirectory, 1, 0},
    {"BlanksOnlyAreEmpty", "    ", {}, {}, "Enter", kEnterOne, "", page_name::kDirectory, 1, 0},
    {"KvExeAloneIsNoInstallation", "C:\\KV", {"KV"}, {"KV/KV.EXE"}, "", nullptr, "C:\\KV\\",
     page_name::kSetupType, 0, 0},
    {"ParameterFileAloneIsNoInstallation", "C:\\KV", {"KV"}, {"KV/KORVANE.PRM"}, "", nullptr, "C:\\KV\\",
     page_name::kSetupType, 0, 0},
    {"BothAreAnInstallation", "C:\\KV", {"KV"}, {"KV/kv.exe", "KV/korvane.prm"}, "", nullptr, "C:\\KV\\",
     page_name::kUpgrade, 1, 0},
    {"MissingAndYes", "C:\\NEW", {}, {}, "A-y", kCreateIt, "C:\\NEW\\", page_name::kSetupType, 0, 1},
    {"MissingAndNoKeepsTheFlag", "C:\\NEW", {}, {}, "A-n", kCreateIt, "C:\\NEW\\", page_name::kDirectory, 1, 1},
    {"MissingAndNoKeepsTheFlagClear", "C:\\NEW", {}, {}, "A-n", kCreateIt, "C:\\NEW\\", page_name::kDirectory, 0, 0},
    {"WriteProtectedIsSaidAndThePageStays", "D:\\", {}, {}, "Enter", kCannotWrite, "D:\\", page_name::kDirectory, 0, 0},
    {"NameTooLongBeforeAnyOffer", "C:\\FIDONETMAILER", {}, {}, "Enter", kTooLong, "", page_name::kDirectory, 1, 1},
    {"DeviceNameAtALevel", "C:\\KV\\CON\\X", {"KV"}, {}, "Enter", kDevice, "", page_name::kDirectory, 0, 0},
    {"DeviceNameWithAnExtension", "C:\\COM1.TXT", {}, {}, "Enter", kDeviceWithExtension, "",
     page_name::kDirectory, 0, 0},
    {"TooDeepForItsSubdirectories", "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\XXXX", {}, {}, "Enter",
     kTooDeep, "", page_name::kDirectory, 0, 0},
    {"AboveTheRoot", "C:\\..\\KV", {}, {}, "Enter", kAboveTheRoot, "", page_name::kDirectory, 0, 0},
    {"UnmappedDrive", "Q:\\KV", {}, {}, "Enter", kNoDrive, "Q:\\KV\\", page_name::kDirectory, 0, 0},
    {"FileWhereALevelBelongs", "C:\\FILE.TXT\\KV", {}, {"FILE.TXT"}, "Enter", kAFile, "C:\\FILE.TXT\\KV\\",
     page_name::kDirectory, 0, 0},
    // "." and ".." as DOS resolves them: the directory meant, and nothing of the way.
    {"DotDotResolved", "C:\\A\\..\\NEW", {"A"}, {}, "A-y", kCreateIt, "C:\\NEW\\", page_name::kSetupType, 0, 1},
    {"DotResolved", "C:\\KV\\.", {"KV"}, {}, "", nullptr, "C:\\KV\\", page_name::kSetupType, 1, 0},
    {"RelativeToTheCurrentDirectory", "KV", {"KV"}, {}, "", nullptr, "C:\\KV\\", page_name::kSetupType, 0, 0},
    // A folder of the probe's name keeps the probe out, and says nothing of the directory.
    {"ProbeNamedFolderInside", "C:\\KV", {"KV", "KV/TEST.$$$"}, {}, "", nullptr, "C:\\KV\\",
     page_name::kSetupType, 1, 0},
};

class DirectoryNext : public PageFlow, public ::testing::WithParamInterface<DirectoryCase> {};

TEST_P(DirectoryNext, ConfirmsTheDirectoryAndGoesOn) {
  const DirectoryCase& c = GetParam();
  for (const std::string& dir : c.hostDirs) MakeDir(dir);
  for (const std::string& file : c.hostFiles) services_.WriteHostFile('C', file, "x");
  // Taken after the case's own folders and files are made, so the comparison at the end shows only
  // what the wizard did.
  const std::vector<std::string> before = test::EntriesBelow(services_.DriveDir('C'));
  Wizard().CreateDirFlag = static_cast<std::int16_t>(c.createDirFlagBefore);
  forms::SetText(page_name::kDirectory, control_name::kInstallDir, c.field);
  Open(page_name::kDirectory);

  // Next is pressed, the snapshot catches the box if one came, and the answer closes it. With an
  // empty answer an unexpected box finds no key to read, which ends the run and fails this line.
  // The answer to the box is thus also a check that it came.
  ASSERT_EQ(Run(std::string("A-n snap ") + c.answer), std::nullopt);
  EXPECT_EQ(ConfirmedDir(), c.targetDir);
  EXPECT_EQ(Wizard().CurrentDrive, "C:");
  EXPECT_EQ(ShownPage(), c.page);
  EXPECT_EQ(Wizard().CreateDirFlag, c.createDirFlag);
  if (c.box) {
    EXPECT_TRUE(Snapped(c.box[0]) && Snapped(c.box[1])) << "the box: " << c.box[0] << ": " << c.box[1];
    EXPECT_TRUE(BoxesHadBlackButtonText()) << "black button text in the box";
  } else {
    EXPECT_EQ(ButtonTextWhileBoxesWaited(), std::vector<int>{}) << "no box";
  }
  EXPECT_EQ(forms::Appearance(4), 7) << "button text back to light grey";
  // Where no directory was confirmed targetDir is "", and this looks for the bare name in the
  // current directory.
  EXPECT_FALSE(DosFileExists(std::string(c.targetDir) + "TEST.$$$")) << "no probe left";
  EXPECT_EQ(StateFileLines(), kNoStateFile);
  // Nothing is made here, not even a directory the user agreed to create.
  EXPECT_EQ(test::EntriesBelow(services_.DriveDir('C')), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, DirectoryNext, ::testing::ValuesIn(kDirectoryCases),
                         [](const auto& p) { return std::string(p.param.name); });

class DirectoryPage : public PageFlow {};

TEST_F(DirectoryPage, CurrentDriveIsTheDosCurrentDrive) {
  MakeDir("KV");
  services_.files().ChangeDrive("D:");
  // The field is not set in this test, so the text the page starts with has to lead to C:\KV.
  Open(page_name::kDirectory);
  ASSERT_EQ(Run("A-n"), std::nullopt);
  EXPECT_EQ(Wizard().CurrentDrive, "D:");
  EXPECT_EQ(ConfirmedDir(), "C:\\KV\\");
}

// The probe deletes a file of its name, makes its own new, finds it, and deletes it.
TEST_F(DirectoryPage, ExistingProbeFileIsReplacedByANewOneAndDeleted) {
  services_.WriteHostFile('C', "KV/TEST.$$$", "what was there");
  test::RecordingFiles recording(services_.files());
  // From here the handlers' file calls pass through the recorder. It lives only as long as the
  // test body, and PageFlow::TearDown puts the plain files back.
  UseFiles(recording);
  Open(page_name::kDirectory);
  ASSERT_EQ(Run("A-n"), std::nullopt);
  EXPECT_EQ(recording.opened, std::vector<std::string>{"output C:\\KV\\TEST.$$$"});
  // The same path twice: the first delete removes the file that was there, the second removes the
  // probe's own. One "created" entry shows that a new file was made in between.
  EXPECT_EQ(recording.deleted, (std::vector<std::string>{"C:\\KV\\TEST.$$$", "C:\\KV\\TEST.$$$"}));
  EXPECT_EQ(recording.created, std::vector<std::string>{"C:\\KV\\TEST.$$$"});
  EXPECT_FALSE(std::filesystem::exists(services_.DriveDir('C') / "KV" / "TEST.$$$"));
  EXPECT_EQ(ShownPage(), page_name::kSetupType);
}

// A read-only probe file cannot be replaced or deleted: said plainly, and the page
// stays, rather than the run ending on the error.
TEST_F(DirectoryPage, ReadOnlyProbeFileIsSaidAndThePageStays) {
  services_.WriteHostFile('C', "KV/TEST.$$$", "");
  const auto probe = services_.DriveDir('C') / "KV" / "TEST.$$$";
  // Taking away the owner's write permission on the host is what makes the file read-only for the
  // program, as the message checked below says.
  std::filesystem::permissions(probe, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
  Wizard().CreateDirFlag = 1;
  Open(page_name::kDirectory);
  ASSERT_EQ(Run("A-n snap Enter"), std::nullopt);
  EXPECT_TRUE(Snapped("Error"));
  EXPECT_TRUE(Snapped("The Setup Wizard cannot use that directory. C:\\KV\\TEST.$$$")) << "names the file";
  EXPECT_TRUE(Snapped("TEST.$$$: the file is read-only.")) << "and why";
  EXPECT_EQ(ShownPage(), page_name::kDirectory);
  EXPECT_EQ(Wizard().CreateDirFlag, 1);
  // The file that was there must survive, since the probe could neither replace nor delete it.
  EXPECT_TRUE(std::filesystem::exists(probe));
}

// The flag follows the last answer that counted: an existing directory clears it, a
// No for another missing one leaves it.
TEST_F(DirectoryPage, CreateDirFlagAcrossGoingBack) {
  MakeDir("KV");
  forms::SetText(page_name::kDirectory, control_name::kInstallDir, "C:\\NEW");
  Open(page_name::kDirectory);
  // The first key presses Next; the second is Yes in the box that offers to create the missing
  // directory. That answer sets the flag.
  ASSERT_EQ(Run("A-n A-y"), std::nullopt);
  ASSERT_EQ(ShownPage(), page_name::kSetupType);
  ASSERT_EQ(Wizard().CreateDirFlag, 1);
  EXPECT_FALSE(std::filesystem::exists(services_.DriveDir('C') / "NEW")) << "created later, by the run";

  ASSERT_EQ(Run("A-p"), std::nullopt);
  ASSERT_EQ(ShownPage(), page_name::kDirectory);
  forms::SetText(page_name::kDirectory, control_name::kInstallDir, "C:\\OTHER");
  // The same key twice with two meanings: Next on the page, then No in the box. The page stays, so
  // the next text can be tried from here.
  ASSERT_EQ(Run("A-n A-n"), std::nullopt);
  EXPECT_EQ(ShownPage(), page_name::kDirectory);
  // The 1 still comes from the Yes for C:\NEW; the No for C:\OTHER neither clears it nor sets it
  // anew.
  EXPECT_EQ(Wizard().CreateDirFlag, 1) << "No for another missing directory";

  forms::SetText(page_name::kDirectory, control_name::kInstallDir, "C:\\KV");
  ASSERT_EQ(Run("A-n"), std::nullopt);
  EXPECT_EQ(ShownPage(), page_name::kSetupType);
  EXPECT_EQ(Wizard().CreateDirFlag, 0) << "an existing directory";
}

// --- Typical, custom and the components -------------------------------------------------

class ChoicePages : public PageFlow {
 protected:
  // Fills in the state a confirmed directory page would leave, so the tests can open a later page
  // directly. The base SetUp comes first, since it prepares the wizard these lines change.
  void SetUp() override {
    PageFlow::SetUp();
    Wizard().targetDir = TargetDir::FromSaved("C:\\KV\\");
    Wizard().CurrentDrive = "C:";
  }
  void SetChecks(int check1, int check2, int check3) {
    forms::SetValue(page_name::kComponents, control_name::kMainProgram, check1);
    forms::SetValue(page_name::kComponents, control_name::kInternetUtilities, check2);
    forms::SetValue(page_name::kComponents, control_name::kHtmlSamples, check3);
  }
  // Reads five boxes in a fixed order: main program, Internet utilities, HTML samples, then
  // Windows and OS/2. The expected lists in the tests below follow it.
  std::vector<int> Checks() {
    return {forms::GetValue(page_name::kComponents, control_name::kMainProgram),
            forms::GetValue(page_name::kComponents, control_name::kInternetUtilities),
            forms::GetValue(page_name::kComponents, control_name::kHtmlSamples),
            forms::GetValue(page_name::kEnvironment, control_name::kWindows),
            forms::GetValue(page_name::kEnvironment, control_name::kOs2)};
  }
};

// Nothing is written before the run is committed: an interrupted wizard leaves
// nothing that would resume.
TEST_F(ChoicePages, TypicalTicksEverythingBothEnvironmentsIncludedAndWritesNothing) {
  // Everything is cleared first, so the five ones expected afterwards can only come from choosing
  // Typical.
  SetChecks(0, 0, 0);
  forms::SetValue(page_name::kEnvironment, control_name::kWindows, 0);
  forms::SetValue(page_name::kEnvironment, control_name::kOs2, 0);
  forms::SetValue(page_name::kUpgrade, control_name::kShowIssues, 0);
  Open(page_name::kSetupType);
  ASSERT_EQ(Run("A-t"), std::nullopt);
  EXPECT_EQ(Checks(), (std::vector<int>{1, 1, 1, 1, 1}));
  EXPECT_EQ(ShownPage(), page_name::kReadyToCopy);
  EXPECT_EQ(StateFileLines(), kNoStateFile);
}

TEST_F(ChoicePages, CustomShowsTheComponentsAsTheyWere) {
  SetChecks(0, 1, 0);
  Open(page_name::kSetupType);
  ASSERT_EQ(Run("Tab Enter"), std::nullopt);  // Custom shares its access key with Cancel
  EXPECT_EQ(ShownPage(), page_name::kComponents);
  // The first three are just as SetChecks left them, so opening the custom choice must not tick or
  // clear a component.
  EXPECT_EQ(Checks(), (std::vector<int>{0, 1, 0, 1, 0})) << "a custom installation starts with OS1 alone";
  EXPECT_EQ(StateFileLines(), kNoStateFile);
}

struct ComponentsCase {
  int check1, check2, check3;
  const char* page;
};

void PrintTo(const ComponentsCase& c, std::ostream* out) { *out << c.check1 << c.check2 << c.check3; }

class ComponentsNext : public ChoicePages, public ::testing::WithParamInterface<ComponentsCase> {};

TEST_P(ComponentsNext, GoesToTheEnvironmentOnlyForTheInternetUtilities) {
  const ComponentsCase& c = GetParam();
  SetChecks(c.check1, c.check2, c.check3);
  Open(page_name::kComponents);
  ASSERT_EQ(Run("A-n"), std::nullopt);
  EXPECT_EQ(ShownPage(), c.page);
  // Next must not change a box: the three components stay as the case set them, and the
  // environment boxes, which this test does not touch, read Windows on and OS/2 off.
  EXPECT_EQ(Checks(), (std::vector<int>{c.check1, c.check2, c.check3, 1, 0}));
  EXPECT_EQ(StateFileLines(), kNoStateFile);
}

// The Internet utilities alone, then no environment and Yes, would leave nothing to
// install: said as for no box ticked, and the components page comes back.
TEST_F(ChoicePages, DroppingTheOnlyComponentBringsTheComponentsPageBack) {
  SetChecks(0, 1, 0);
  forms::SetValue(page_name::kEnvironment, control_name::kWindows, 0);
  forms::SetValue(page_name::kEnvironment, control_name::kOs2, 0);
  Open(page_name::kEnvironment);
  // Next brings the question about going on without the Internet features, and Yes clears that
  // component. As nothing else was ticked, a second box comes; the snapshot catches it and Enter
  // closes it.
  ASSERT_EQ(Run("A-n A-y snap Enter"), std::nullopt);
  EXPECT_TRUE(Snapped("You must choose at least one component to install."));
  EXPECT_EQ(ShownPage(), page_name::kComponents);
  // The second 0 is the work of the Yes: SetChecks had ticked the Internet utilities, the only
  // component chosen.
  EXPECT_EQ(Checks(), (std::vector<int>{0, 0, 0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Choices, ComponentsNext,
                         ::testing::Values(ComponentsCase{1, 1, 1, page_name::kEnvironment},
                                           ComponentsCase{0, 1, 0, page_name::kEnvironment},
                                           ComponentsCase{1, 0, 1, page_name::kReadyToCopy},
                                           ComponentsCase{0, 0, 1, page_name::kReadyToCopy},
                                           ComponentsCase{1, 0, 0, page_name::kReadyToCopy}),
                         [](const auto& p) {
                           // Puts the three values in the name, which keeps the cases apart: 0, 1,
                           // 0 becomes "Check010".
                           return "Check" + std::to_string(p.param.check1) + std::to_string(p.param.check2) +
                                  std::to_string(p.param.check3);
                         });

TEST_F(ChoicePages, NoComponentIsAnErrorAndThePageStays) {
  SetChecks(0, 0, 0);
  Open(page_name::kComponents);
  // The snapshot is taken while the error box is up, and Enter then closes it so that the page
  // below can be recognised.
  ASSERT_EQ(Run("A-n snap Enter"), std::nullopt);
  EXPECT_TRUE(Snapped("Error"));
  EXPECT_TRUE(Snapped("You must choose at least one component to install."));
  EXPECT_EQ(ShownPage(), page_name::kComponents);
  EXPECT_EQ(StateFileLines(), kNoStateFile);
  EXPECT_TRUE(BoxesHadBlackButtonText());
  EXPECT_EQ(forms::Appearance(4), 7);
}

// --- The environment page -----------------------------------------------------------------

struct EnvironmentCase {
  const char* name;
  // The Windows box and the OS/2 box, set before Next is pressed and expected unchanged
  // afterwards.
  int os1, os2;
  const char* answer;  // "" when no box may come
  const char* page;
  // The Internet utilities' box afterwards: 1 as it was set, and 0 only when the user agrees to
  // drop them.
  int check2;
};

void PrintTo(const EnvironmentCase& c, std::ostream* out) { *out << c.name; }

const EnvironmentCase kEnvironmentCases[] = {
    {"Windows", 1, 0, "", page_name::kReadyToCopy, 1},
    {"Os2", 0, 1, "", page_name::kReadyToCopy, 1},
    {"Both", 1, 1, "", page_name::kReadyToCopy, 1},
    {"NoneAndYesDropsTheInternetUtilities", 0, 0, "A-y", page_name::kReadyToCopy, 0},
    {"NoneAndNoShowsThePageAgain", 0, 0, "A-n", page_name::kEnvironment, 1},
};

class EnvironmentNext : public ChoicePages, public ::testing::WithParamInterface<EnvironmentCase> {};

TEST_P(EnvironmentNext, GoesOnOrAsks) {
  const EnvironmentCase& c = GetParam();
  // All three are ticked, so dropping the Internet utilities leaves two components and the flow
  // goes on to the ready-to-copy page. With that one alone it would return to the components page
  // instead.
  SetChecks(1, 1, 1);
  forms::SetValue(page_name::kEnvironment, control_name::kWindows, c.os1);
  forms::SetValue(page_name::kEnvironment, control_name::kOs2, c.os2);
  // The StateFile as the components page wrote it; this page never writes it.
  services_.WriteHostFile('C', "kvsetup.ins", "saved before\r\n");
  Open(page_name::kEnvironment);
  // Without an answer in the script, a box would end the run (status 3).
  ASSERT_EQ(Run(std::string("A-n snap ") + c.answer), std::nullopt);
  EXPECT_EQ(ShownPage(), c.page);
  EXPECT_EQ(Checks(), (std::vector<int>{1, c.check2, 1, c.os1, c.os2}));
  EXPECT_EQ(services_.ReadHostFile('C', "kvsetup.ins"), "saved before\r\n");
  // Tests the first character, which is the terminating zero when the case expects no box.
  if (*c.answer) {
    EXPECT_TRUE(Snapped("No environment specified"));
    EXPECT_TRUE(Snapped("The Internet features will not be installed. Continue?"));
    EXPECT_FALSE(Snapped("require that you specify which operating environment")) << "the page hidden behind the box";
    EXPECT_TRUE(BoxesHadBlackButtonText());
  } else {
    EXPECT_EQ(ButtonTextWhileBoxesWaited(), std::vector<int>{}) << "no box";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, EnvironmentNext, ::testing::ValuesIn(kEnvironmentCases),
                         [](const auto& p) { return std::string(p.param.name); });

// --- Previous, and the flow through the pages ---------------------------------------------

struct PreviousCase {
  const char* page;
  const char* back;
};

class PreviousButton : public PageFlow, public ::testing::WithParamInterface<PreviousCase> {};

TEST_P(PreviousButton, GoesBackWhereThePageSays) {
  // The page is opened directly, without the pages that lead to it, so the way back has to depend
  // on the page itself and not on the path taken.
  Open(GetParam().page);
  ASSERT_EQ(Run("A-p"), std::nullopt);
  EXPECT_EQ(ShownPage(), GetParam().back);
}

INSTANTIATE_TEST_SUITE_P(Pages, PreviousButton,
                         ::testing::Values(PreviousCase{page_name::kSetupType, page_name::kDirectory},
                                           PreviousCase{page_name::kComponents, page_name::kSetupType},
                                           PreviousCase{page_name::kEnvironment, page_name::kComponents},
                                           PreviousCase{page_name::kReadyToCopy, page_name::kDirectory},
                                           PreviousCase{page_name::kUpgrade, page_name::kDirectory}),
                         [](const auto& p) { return std::string(p.param.page); });

class Walkthrough : public PageFlow {};

// From the welcome page through a custom choice to the ready-to-copy page and back to
// the directory page (not to the page before); the values chosen stay on the pages,
// and nothing is written until the run is committed.
TEST_F(Walkthrough, CustomRoundAndBackToTheDirectory) {
  // The directory has to exist before Next is pressed on its page, otherwise the offer to create
  // it would come up and the script has no key for it.
  MakeDir("KV");
  Open(page_name::kWelcome);
  ASSERT_EQ(Run("A-n"), std::nullopt);
  ASSERT_EQ(ShownPage(), page_name::kDirectory);
  ASSERT_EQ(Run("A-n"), std::nullopt);
  ASSERT_EQ(ShownPage(), page_name::kSetupType);
  ASSERT_EQ(Run("Tab Enter"), std::nullopt);
  ASSERT_EQ(ShownPage(), page_name::kComponents);
  // The focus starts on Next, and three Tabs pass the main program and the Internet utilities to
  // reach the HTML samples, which Space clears. The Internet utilities stay ticked, so the
  // environment page comes next.
  ASSERT_EQ(Run("Tab Tab Tab Space A-n"), std::nullopt);  // CHECK3 cleared
  ASSERT_EQ(ShownPage(), page_name::kEnvironment);
  EXPECT_EQ(StateFileLines(), kNoStateFile);
  ASSERT_EQ(Run("A-n"), std::nullopt);
  ASSERT_EQ(ShownPage(), page_name::kReadyToCopy);
  ASSERT_EQ(Run("A-p"), std::nullopt);
  ASSERT_EQ(ShownPage(), page_name::kDirectory);

  // The second round takes the other branch: the directory is confirmed again, and Typical goes
  // straight to the ready-to-copy page, past the components and the environment.
  ASSERT_EQ(Run("A-n A-t"), std::nullopt);
  ASSERT_EQ(ShownPage(), page_name::kReadyToCopy);
  EXPECT_EQ(StateFileLines(), kNoStateFile);
}

TEST_F(Walkthrough, WelcomeNextShowsTheDirectoryPageAlone) {
  Open(page_name::kWelcome);
  // Enter is pressed without moving the focus first and acts as Next. ShownPage would give both
  // names if the welcome page were still visible, so one name proves it is gone.
  ASSERT_EQ(Run("Enter"), std::nullopt);
  EXPECT_EQ(ShownPage(), page_name::kDirectory);
}

}  // namespace
}  // namespace kv::wizard_test
