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
#include "shared/run_log.h"
#include "shared/run_state.h"
#include "shared/work_files.h"
#include "splash/logo_display.h"
#include "startup/startup_console.h"
#include "wizard/run_pages.h"
#include "wizard/unattended_run.h"
#include "wizard/wizard_state.h"

namespace kv {

namespace {

using work_file::kSetupExecutable;

constexpr std::string_view kShadeCycle = "\xB0\xB1\xB2\xDB\xB2\xB1";
constexpr int kStatusWidth = 80;
constexpr std::string_view kAnnouncement = " Starting Korvane...  ";

// Copy state, module level as the copy shares it with the status line.
std::int64_t SourceLength = 0;
std::int64_t CopyLength = 0;
std::int64_t ProgressStep = 0;
std::int64_t ProgressCounter = 0;

void CountCopied(std::int64_t bytes) {
  ProgressCounter += bytes;
  if (ProgressCounter > ProgressStep) {
    ProgressCounter = 0;
    AdvanceStatusLine();
  }
}

// The console is drawn by now, so the message goes into a box like every other error
// of the program; once the box is gone it stays on the console as a plain line, so
// that the terminal still says why the setup ended.
[[noreturn]] void CopyFailed(const std::string& message, const std::vector<std::string>& advice) {
  EndWithErrorBox(RunPages(), message, message, advice);
}

void CopyPackageOut(const std::vector<std::string>& advice) {
  DosFiles& files = *Sys().files;
  try {
    if (files.Exists(PackagePath)) files.Delete(PackagePath);
  } catch (const DosError& error) {
    CopyFailed(std::string("Cannot replace the old package file: ") + error.what(), advice);
  }

  // The setup executable is only read, and opened for reading only: it is the running
  // program, which a host may refuse to open for writing.
  try {
    OpenDosFile probe(files, kSetupExecutable, OpenMode::kInput);
    SourceLength = files.Length(probe.get());
    probe.Close();
  } catch (const DosError& error) {
    CopyFailed(std::string("Cannot read the setup program: ") + error.what(), advice);
  }
  CopyLength = SourceLength - (kPackageStartInExe - 1);
  if (CopyLength < kPackageHeaderSize) {
    CopyFailed(std::string(kSetupExecutable) + " is too short to hold the release package.", advice);
  }
  ProgressStep = std::llround(static_cast<double>(CopyLength) / kStatusWidth);
  ProgressCounter = 0;

  // Package position p is setup-executable position p + 799,999.
  try {
    OpenDosFile source(files, kSetupExecutable, OpenMode::kInput);
    PendingOutput output(files, PackagePath);
    NoteNameChangedOf(PackagePath);
    OpenDosFile package(files, PackagePath, OpenMode::kBinary, kMadeAnew);
    PackageStreamCheck check(CopyLength);
    BlockCopy(files, {source.get(), kSetupExecutable, kPackageStartInExe}, package.get(), CopyLength, CountCopied,
              &check);
    // A resumed run finds it whole, once the commit's barrier has kept its name.
    package.Commit();
    package.Close();
    source.Close();
    // The whole header and every stored file, before anything is shown or installed
    // from the package, with or without the logo. A package that fails is not kept:
    // it could only fail again.
    // Kept for the rest of the run: every later read of the header is held against it.
    PackageDigest = check.Finish(PackagePath);
    output.Keep();
  } catch (const DosError& error) {
    CopyFailed(std::string("Cannot copy the release package: ") + error.what(), advice);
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

void AdvanceStatusLine() {
  StatusLine += kShadeCycle[static_cast<std::size_t>(StatusPhase)];
  if (StatusLine.size() > kStatusWidth) StatusLine.resize(kStatusWidth);
  SetColor(15, 1);
  Locate(25, 1);
  PrintText(StatusLine, false);
  StatusPhase = static_cast<std::int16_t>(StatusPhase == 5 ? 0 : StatusPhase + 1);
  Locate(25, 1);
  // The copy itself never polls the keys or the clock: shown here, the line moves on
  // the terminal (and a resize meanwhile is taken) as the copy goes.
  RefreshScreen();
}

void CopyReleasePackage(const std::vector<std::string>& adviceOnFailure) {
  SetColor(7, 1);
  StatusLine.clear();
  Locate(25, 1);
  PrintText(std::string(kStatusWidth, ' '), false);

  CopyPackageOut(adviceOnFailure);
  AnnounceStart();
}

void ExtractReleasePackage() {
  CopyReleasePackage();
  if (!RunLogFile().empty()) {
    const PackageHeader header = ReadPackageHeader();
    std::string banner(header.banner.data(), header.banner.size());
    banner.erase(banner.find_last_not_of(" \0") + 1);
    LogLine("release \"" + banner + "\", copied out to " + PackagePath + " and checked");
  }

  // F4 during the countdown has put "NOLOGO" here too.
  if (CommandLine.find("NOLOGO") == std::string::npos) ShowLogo();

  forms::EnterFormsDisplay();
  ShowWelcomePage();
  if (RunAnswers()) AnswerWizardPages();
  forms::RunEventLoop();
}

}  // namespace kv
