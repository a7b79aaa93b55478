// The copy of the chosen components: which entries go, the bar and its step, the
// one-second pause after each file on the virtual clock, and the finish.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "install/component_copy.h"
#include "install/installation_pages.h"
#include "package/extract_entry.h"
#include "platform/console/clock.h"
#include "platform/forms/forms.h"
#include "shared/run_context.h"
#include "support/drives/forwarding_dos_files.h"
#include "support/installation/installation_fixture.h"
#include "support/release_entries.h"
#include "wizard/page_names.h"

namespace kv {
namespace {

using test::Outcome;
using test::RunToEnd;
using test::StoredFile;

// Packs small packages, runs CopyComponents until it ends in the start of the mailer, and checks
// the files in C:\KV and the captions of the installing page. To see the page in mid-copy,
// WatchingCopies is put in place of the DOS files before the run and notes a Moment when the
// temporary copy is opened or created. Captions and clock are shared state, so a Moment has to be
// taken at that instant. The expected frame comes from Bar, 60 places between two borders, which
// needs a dark count from 0 to 60.
std::string Bar(int dark) { return "\xB3" + std::string(static_cast<std::size_t>(dark), '\xB2') + std::string(static_cast<std::size_t>(60 - dark), ' ') + "\xB3"; }
// The finished bar is filled with another shade than the steps, so it cannot be confused with
// Bar(60).
const std::string kFullBar = "\xB3" + std::string(60, '\xB0') + "\xB3";

TEST(BarStep, SixtyOverTheEntriesAfterTheFirstHalvesToEven) {
  struct Case {
    int entries;
    std::int16_t step;
  };
  // With 9 entries 60 / 8 is 7.5 and gives 8; with 25, 60 / 24 is 2.5 and gives 2; with 121, 0.5
  // gives 0. One entry or none gives 0 instead of a division by zero or a negative step.
  const Case cases[] = {{9, 8},  {25, 2}, {41, 2}, {55, 1}, {121, 0}, {2, 60}, {3, 30},
                        {17, 4}, {26, 2}, {50, 1}, {7, 10}, {1, 0},   {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(BarStepFor(c.entries), c.step) << c.entries << " entries";
}

// The installation fixture with the three components ticked and a mailer already on the drive, so
// a run reaches its end even when the package brings no KV.EXE.
class Copy : public test::InstallationTest {
 protected:
  // The copy as the run calls it, to wherever it ends.
  Outcome CopyToEnd() {
    return RunToEnd([this] { CopyComponents(run_, answers_, target_, pages_); });
  }

  void SetUp() override {
    SetUpInstallingPage(pages_);
    SetComponents(1, 1, 1);
    // The finish starts the mailer; with it in place each run ends in that start.
    services_.WriteHostFile('C', "KV/KV.EXE", "MZ");
  }

  // The package of the release's layout, each stored file holding its entry name.
  void WriteReleaseLayout() {
    std::vector<StoredFile> files;
    // The content repeats the name with its digit, so a file read back on the drive shows which
    // entry it came from.
    for (const std::string& name : test::kReleaseEntryNames) files.push_back({name, "stored " + name});
    WritePackage(files);
  }

  // The names of the entries with these digits, without their digit.
  static std::vector<std::string> StoredNames(const std::string& digits) {
    std::vector<std::string> names;
    for (const std::string& name : test::kReleaseEntryNames) {
      // digits is a set of characters: "23" takes entries of either digit, and an empty string
      // takes none. The package's order is kept.
      if (digits.find(name.front()) != std::string::npos) names.push_back(name.substr(1));
    }
    return names;
  }
};

// What the installing page showed as each file began to be written.
struct Moment {
  std::string status;
  std::string bar;
  // Seconds of the day on the virtual clock, so a later moment can have the smaller number.
  double clock;
};

// Hooks both Open and CreateNew, so a temporary copy is noted whichever of the two the code under
// test uses.
class WatchingCopies final : public ForwardingDosFiles {
 public:
  WatchingCopies(DosFiles& inner, VirtualClock& clock) : ForwardingDosFiles(inner), clock_(clock) {}
  FileHandle Open(std::string_view path, OpenMode mode, int recordLength) override {
    // The path is compared exactly; other files pass through without a note.
    if (path == TemporaryCopyPath("C:\\KV\\", {})) {
      // Noted before the call is forwarded, so the captions are those shown as the file begins.
      moments.push_back({forms::GetCaption(page_name::kInstalling, control_name::kFileName),
                         forms::GetCaption(page_name::kInstalling, control_name::kBar), clock_.Peek()});
    }
    return ForwardingDosFiles::Open(path, mode, recordLength);
  }
  FileHandle CreateNew(std::string_view path, OpenMode mode) override {
    if (path == TemporaryCopyPath("C:\\KV\\", {})) {
      moments.push_back({forms::GetCaption(page_name::kInstalling, control_name::kFileName),
                         forms::GetCaption(page_name::kInstalling, control_name::kBar), clock_.Peek()});
    }
    return ForwardingDosFiles::CreateNew(path, mode);
  }
  std::vector<Moment> moments;

 private:
  VirtualClock& clock_;
};

TEST_F(Copy, AllComponentsOfTheReleaseLayout) {
  WriteReleaseLayout();
  WatchingCopies watching(services_.files(), services_.clock());
  // Declared after watching, so it ends first and does not outlive the object it refers to.
  test::FilesInPlace using_(watching);
  const Outcome outcome = CopyToEnd();
  ASSERT_TRUE(outcome.started);
  EXPECT_EQ(outcome.started->program, "KV");

  // 39 files, a second's pause after each; the bar moves one character a file.
  const std::vector<std::string> copied = StoredNames("123");
  // Fatal, because the loop below uses the same index for the list of copied names.
  ASSERT_EQ(watching.moments.size(), 39u);
  for (std::size_t k = 0; k < watching.moments.size(); ++k) {
    SCOPED_TRACE(copied[k]);
    EXPECT_EQ(watching.moments[k].status, "Extracting/verifying " + copied[k]);
    // The bar moves after a file is done: the first file sees an empty frame and the 39th sees 38
    // dark places.
    EXPECT_EQ(watching.moments[k].bar, Bar(static_cast<int>(k)));
    if (k > 0) {
      EXPECT_GE(watching.moments[k].clock - watching.moments[k - 1].clock, 1.0);
    }
  }
  std::vector<std::string> expected = copied;
  // This file is in the folder at the end without being one of the copied entries.
  expected.push_back("kv06.dat");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(HostNames('C', "KV"), expected);
  EXPECT_EQ(services_.ReadHostFile('C', "KV/SAMPHTML.ZIP"), "stored 3SAMPHTML.ZIP");
  EXPECT_EQ(forms::GetCaption(page_name::kInstalling, control_name::kBar), kFullBar);
  for (const char* mark : {control_name::TaskMark(4), control_name::TaskMark(5), control_name::TaskMark(6)})
    EXPECT_EQ(forms::GetCaption(page_name::kInstalling, mark), "\xFB ") << mark;
}

TEST_F(Copy, OnlyTheTickedComponentsAndNeverDigitZero) {
  struct Case {
    int check1, check2, check3;
    std::string digits;
  };
  const Case cases[] = {{0, 0, 1, "3"}, {0, 1, 1, "23"}, {1, 0, 0, "1"}, {0, 0, 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digits);
    // Files copied by the case before would otherwise appear in this one's listing. The mailer is
    // put back at once, because the finish starts it.
    std::filesystem::remove_all(services_.DriveDir('C') / "KV");
    services_.WriteHostFile('C', "KV/KV.EXE", "MZ");
    WriteReleaseLayout();
    // The finish of the last case left the forms display.
    forms::EnterFormsDisplay();
    SetComponents(c.check1, c.check2, c.check3);
    WatchingCopies watching(services_.files(), services_.clock());
    test::FilesInPlace using_(watching);
    const Outcome outcome = CopyToEnd();
    ASSERT_TRUE(outcome.started);
    std::vector<std::string> expected = StoredNames(c.digits);
    // KV.EXE is in the folder even if its component is not ticked, but must not be listed twice if
    // it is.
    if (std::find(expected.begin(), expected.end(), "KV.EXE") == expected.end()) expected.push_back("KV.EXE");
    expected.push_back("kv06.dat");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(HostNames('C', "KV"), expected);
    EXPECT_EQ(watching.moments.size(), StoredNames(c.digits).size());
    // Holds for the case with nothing ticked too: the finish fills the bar, whatever the steps
    // reached.
    EXPECT_EQ(forms::GetCaption(page_name::kInstalling, control_name::kBar), kFullBar);
  }
}

// Nine entries give a step of 8. The eighth file begins at 7 * 8 = 56, and one more step would
// make 64, past the 60 places.
TEST_F(Copy, BarOfEightAStepIsLastDrawnAtFiftySix) {
  std::vector<StoredFile> files = {{"0TOBREK.GIF", "GIF"}};
  for (int i = 1; i <= 8; ++i) files.push_back({"1F" + std::to_string(i) + ".BIN", "file"});
  WritePackage(files);
  WatchingCopies watching(services_.files(), services_.clock());
  test::FilesInPlace using_(watching);
  ASSERT_TRUE(CopyToEnd().started);
  ASSERT_EQ(watching.moments.size(), 8u);
  for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(watching.moments[k].bar, Bar(8 * static_cast<int>(k))) << k;
  EXPECT_EQ(forms::GetCaption(page_name::kInstalling, control_name::kBar), kFullBar);
}

TEST_F(Copy, AStepPastTheEndOfTheFrameIsNotDrawn) {
  struct Case {
    int before;
    std::int16_t step;
    int drawn;  // the bar the frame shows afterwards
  };
  const Case cases[] = {{0, 1, 1}, {56, 4, 60}, {56, 8, 56}, {0, 0, 0}, {52, 8, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " + " + std::to_string(c.step));
    // The frame starts out matching the fill, so a step that is not drawn shows as an unchanged
    // caption.
    forms::SetCaption(page_name::kInstalling, control_name::kBar, Bar(c.before));
    std::string fill(static_cast<std::size_t>(c.before), '\xB2');
    AdvanceBar(fill, c.step, pages_);
    // The fill grows even when the frame is left alone: 56 + 8 makes a fill of 64 while the frame
    // stays at 56. A step that lands on 60 exactly is still drawn.
    EXPECT_EQ(fill, std::string(static_cast<std::size_t>(c.before + c.step), '\xB2'));
    EXPECT_EQ(forms::GetCaption(page_name::kInstalling, control_name::kBar), Bar(c.drawn));
  }
}

// With one entry there is nothing after the first to copy and no step to divide.
TEST_F(Copy, PackageOfOneEntryCopiesNothingAndFinishes) {
  WritePackage({{"1KV.EXE", "the only entry"}});
  WatchingCopies watching(services_.files(), services_.clock());
  test::FilesInPlace using_(watching);
  const Outcome outcome = CopyToEnd();
  ASSERT_TRUE(outcome.started);
  EXPECT_TRUE(watching.moments.empty());
  // The old content shows that the entry was passed over although its component is ticked, because
  // it is the first in the package.
  EXPECT_EQ(services_.ReadHostFile('C', "KV/KV.EXE"), "MZ");
  EXPECT_EQ(forms::GetCaption(page_name::kInstalling, control_name::kBar), kFullBar);
}

TEST(CopyClock, PausesEndAcrossMidnight) {
  test::TestServicesOptions options = test::InstallationDrives();
  // 0.8 seconds before midnight, so the first one-second pause already crosses it. The start time
  // goes in when the services are made, which is why this test builds its own.
  options.clockStart = 86399.2;
  test::TestServices services(options);
  CreateWizardPages();
  forms::EnterFormsDisplay();
  RunContext run = RunContextOn('X');
  FormsRunPages pages{run};
  services.WriteHostFile('C', "KV/KV.EXE", "MZ");
  services.WriteHostFile('X', "tobrek.pak",
                         test::LayOutPackage({{"0TOBREK.GIF", "GIF"}, {"1A.BIN", "a"}, {"1B.BIN", "b"}, {"1C.BIN", "c"}}));
  WatchingCopies watching(services.files(), services.clock());
  test::FilesInPlace using_(watching);
  const auto copy = [&] { CopyComponents(run, AnswersFromPages(), TargetDir::FromSaved("C:\\KV\\"), pages); };
  ASSERT_TRUE(RunToEnd(copy).started);
  ASSERT_EQ(watching.moments.size(), 3u);
  // Shows that the run did cross midnight; without that the checks below would prove nothing about
  // it.
  EXPECT_LT(watching.moments[2].clock, watching.moments[0].clock) << "the clock did not pass midnight";
  for (std::size_t k = 1; k < 3; ++k) {
    // SecondsBetween allows for the wrap: from 86399.2 to 0.2 is one second, where a plain
    // subtraction gives a large negative number. The upper bound catches a pause that waits too
    // long.
    EXPECT_GE(SecondsBetween(watching.moments[k - 1].clock, watching.moments[k].clock), 1.0) << k;
    EXPECT_LT(SecondsBetween(watching.moments[k - 1].clock, watching.moments[k].clock), 2.0) << k;
  }
}

}  // namespace
}  // namespace kv
