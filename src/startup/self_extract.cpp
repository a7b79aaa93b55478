// The copy of the release package out of the setup executable, and the hand-over to
// the wizard's pages.
#include "startup/self_extract.h"

#include <cmath>
#include <string_view>

#include "package/block_copy.h"
#include "package/package_format.h"
#include "package/package_integrity.h"
#include "package/package_reader.h"
#include "platform/console/screen_calls.h"
#include "platform/dos_file_guards.h"
#include "platform/dos_files.h"
#include "platform/forms/forms.h"
#include "shared/durable_run.h"
#include "shared/run_end.h"
#include "shared/run_context.h"
#include "shared/run_log.h"
#include "shared/work_files.h"
#include "splash/logo_display.h"
#include "startup/startup_console.h"
#include "startup/setup_main.h"
#include "wizard/run_pages.h"
#include "wizard/unattended_run.h"
#include "wizard/wizard_state.h"

namespace kv {

namespace {

using work_file::kSetupExecutable;

constexpr std::string_view kShadeCycle = "\xB0\xB1\xB2\xDB\xB2\xB1";
constexpr int kStatusWidth = 80;
constexpr std::string_view kAnnouncement = " Starting Korvane...  ";

// The console is drawn by now, so the message goes into a box like every other error
// of the program; once the box is gone it stays on the console as a plain line, so
// that the terminal still says why the setup ended. The wizard's boxes hold nothing but
// the run, so any instance made for it shows the box.
[[noreturn]] void CopyFailed(RunContext& run, const std::string& message, const std::vector<std::string>& advice) {
  FormsRunPages pages(run);
  EndWithErrorBox(run, pages, message, message, advice);
}

void CopyPackageOut(RunContext& run, StatusBar& status, const std::vector<std::string>& advice) {
  DosFiles& files = *Sys().files;
  const std::string& packagePath = run.package.path;
  try {
    if (files.Exists(packagePath)) files.Delete(packagePath);
  } catch (const DosError& error) {
    CopyFailed(run, std::string("Cannot replace the old package file: ") + error.what(), advice);
  }

  // The setup executable is only read, and opened for reading only: it is the running
  // program, which a host may refuse to open for writing.
  std::int64_t sourceLength = 0;
  try {
    OpenDosFile probe(files, kSetupExecutable, OpenMode::kInput);
    sourceLength = files.Length(probe.get());
    probe.Close();
  } catch (const DosError& error) {
    CopyFailed(run, std::string("Cannot read the setup program: ") + error.what(), advice);
  }
  const std::int64_t copyLength = sourceLength - (kPackageStartInExe - 1);
  if (copyLength < kPackageHeaderSize) {
    CopyFailed(run, std::string(kSetupExecutable) + " is too short to hold the release package.", advice);
  }
  const std::int64_t progressStep = std::llround(static_cast<double>(copyLength) / kStatusWidth);
  std::int64_t progressCounter = 0;
  const auto countCopied = [&](std::int64_t bytes) {
    progressCounter += bytes;
    if (progressCounter > progressStep) {
      progressCounter = 0;
      AdvanceStatusLine(status);
    }
  };

  // Package position p is setup-executable position p + 799,999.
  try {
    OpenDosFile source(files, kSetupExecutable, OpenMode::kInput);
    PendingOutput output(files, packagePath);
    NoteNameChangedOf(run, packagePath);
    OpenDosFile package(files, packagePath, OpenMode::kBinary, kMadeAnew);
    PackageStreamCheck check(copyLength);
    BlockCopy(files, {source.get(), kSetupExecutable, kPackageStartInExe}, package.get(), copyLength, countCopied,
              &check);
    // A resumed run finds it whole, once the commit's barrier has kept its name.
    package.Commit();
    package.Close();
    source.Close();
    // The whole header and every stored file, before anything is shown or installed
    // from the package, with or without the logo. A package that fails is not kept:
    // it could only fail again.
    // Kept for the rest of the run: every later read of the header is held against it.
    run.package.digest = check.Finish(run.package);
    output.Keep();
  } catch (const DosError& error) {
    CopyFailed(run, std::string("Cannot copy the release package: ") + error.what(), advice);
  }
}

void AnnounceStart() {
  SetColor(10, 0);
  Locate(23, 31);
  // The announcement is one column shorter than the loading text it replaces.
  std::string text(kAnnouncement);
  if (text.size() < kLoadingText.size()) text.resize(kLoadingText.size(), ' ');
  PrintText(text, true);
}

}  // namespace

void AdvanceStatusLine(StatusBar& status) {
  status.line += kShadeCycle[static_cast<std::size_t>(status.phase)];
  if (status.line.size() > kStatusWidth) status.line.resize(kStatusWidth);
  SetColor(15, 1);
  Locate(25, 1);
  PrintText(status.line, false);
  status.phase = static_cast<std::int16_t>(status.phase == 5 ? 0 : status.phase + 1);
  Locate(25, 1);
  // The copy itself never polls the keys or the clock: shown here, the line moves on
  // the terminal (and a resize meanwhile is taken) as the copy goes.
  RefreshScreen();
}

void CopyReleasePackage(RunContext& run, StatusBar& status, const std::vector<std::string>& adviceOnFailure) {
  SetColor(7, 1);
  status.line.clear();
  Locate(25, 1);
  PrintText(std::string(kStatusWidth, ' '), false);

  CopyPackageOut(run, status, adviceOnFailure);
  AnnounceStart();
}

void ExtractReleasePackage(SetupRun& setup) {
  CopyReleasePackage(setup.run, setup.status);
  if (!setup.run.logFile.empty()) {
    const PackageHeader header = ReadPackageHeader(setup.run.package);
    std::string banner(header.banner.data(), header.banner.size());
    banner.erase(banner.find_last_not_of(std::string_view(" \0", 2)) + 1);
    LogLine(setup.run, "release \"" + banner + "\", copied out to " + setup.run.package.path + " and checked");
  }

  // F4 during the countdown says it too.
  if (!setup.switches.noLogo) ShowLogo(setup.run);

  forms::EnterFormsDisplay();
  ShowWelcomePage();
  if (setup.wizard.answers) AnswerWizardPages(setup.wizard);
  forms::RunEventLoop();
}

}  // namespace kv
