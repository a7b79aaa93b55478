// The copy of the release package out of the setup executable, and the hand-over to
// the wizard's pages.
#include "startup/self_extract.h"

#include <cmath>
#include <string_view>

#include "package/package_format.h"
#include "package/transfer_buffers.h"
#include "platform/dos_files.h"
#include "platform/forms.h"
#include "platform/services.h"
#include "startup/setup_globals.h"
#include "startup/startup_console.h"

namespace kv {

std::string StatusLine;
std::int16_t StatusPhase = 0;

namespace {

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
[[noreturn]] void CopyFailed(const std::string& message) {
  forms::EnterFormsDisplay();
  forms::SetAppearance(4, 0);
  forms::MessageBox(message, forms::kMsgOk, "Error");
  forms::SetAppearance(4, 7);
  forms::LeaveFormsDisplay();
  SetColor(7, 0);
  PrintText(message, true);
  EndProgram(0);
}

void RemovePartialPackage() {
  try {
    if (Sys().files->Exists(PackagePath)) Sys().files->Delete(PackagePath);
  } catch (const DosError&) {
  }
}

// Package position p is setup-executable position p + 799,999. Whole blocks first,
// then the last 8192 to 16383 bytes (all of a package below 16384) one at a time.
void CopyPackage(FileHandle source, FileHandle package) {
  DosFiles& files = *Sys().files;
  constexpr std::int64_t kShift = kPackageStartInExe - 1;
  const std::int64_t blocks = CopyLength / kTransferBlockSize - 1;
  std::int64_t p = 1;
  if (blocks > 0) {
    for (std::int64_t k = 0; k < blocks; ++k) {
      files.ReadAt(source, kPackageStartInExe + k * kTransferBlockSize, TransferBlock.data(), TransferBlock.size());
      files.WriteAt(package, 1 + k * kTransferBlockSize, TransferBlock.data(), TransferBlock.size());
      CountCopied(kTransferBlockSize);
    }
    p = 1 + blocks * kTransferBlockSize;
  }
  for (; p < CopyLength; ++p) {
    files.ReadAt(source, p + kShift, &TransferByte, 1);
    files.WriteAt(package, p, &TransferByte, 1);
    CountCopied(1);
  }
  files.ReadAt(source, CopyLength + kShift, &TransferByte, 1);
  files.WriteAt(package, CopyLength, &TransferByte, 1);
}

void CopyPackageOut() {
  DosFiles& files = *Sys().files;
  try {
    if (files.Exists(PackagePath)) files.Delete(PackagePath);
  } catch (const DosError& error) {
    CopyFailed(std::string("Cannot replace the old package file: ") + error.what());
  }

  // The setup executable is only read, and opened for reading only: it is the running
  // program, which a host may refuse to open for writing.
  try {
    const FileHandle probe = files.Open(kSetupExecutable, OpenMode::kInput);
    SourceLength = files.Length(probe);
    files.Close(probe);
  } catch (const DosError& error) {
    CopyFailed(std::string("Cannot read the setup program: ") + error.what());
  }
  CopyLength = SourceLength - (kPackageStartInExe - 1);
  if (CopyLength < kPackageHeaderSize) {
    CopyFailed(std::string(kSetupExecutable) + " is too short to hold the release package.");
  }
  ProgressStep = std::llround(static_cast<double>(CopyLength) / kStatusWidth);
  ProgressCounter = 0;

  FileHandle source = -1;
  FileHandle package = -1;
  try {
    source = files.Open(kSetupExecutable, OpenMode::kInput);
    package = files.Open(PackagePath, OpenMode::kBinary);
    CopyPackage(source, package);
    files.Close(package);
    package = -1;
    files.Close(source);
  } catch (const DosError& error) {
    for (const FileHandle open : {package, source}) {
      try {
        if (open != -1) files.Close(open);
      } catch (const DosError&) {
      }
    }
    RemovePartialPackage();
    CopyFailed(std::string("Cannot copy the release package: ") + error.what());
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
}

void CopyReleasePackage() {
  SetColor(7, 1);
  StatusLine.clear();
  Locate(25, 1);
  PrintText(std::string(kStatusWidth, ' '), false);

  CopyPackageOut();
  AnnounceStart();
}

void ExtractReleasePackage() {
  CopyReleasePackage();

  // The logo comes here: ShowLogo() unless CommandLine holds "NOLOGO".

  forms::EnterFormsDisplay();
  forms::ShowPage("Kvsetup1");
  forms::RunEventLoop();
}

}  // namespace kv
