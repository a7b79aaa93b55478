/*
 * Puts the chosen package entries into the target directory one at a time, then hands the run to
 * the finish. The bar's step is fixed once from the package's entry count, and each extracted file
 * adds that step to a fill string kept for the whole loop. Control does not come back to the
 * caller, since CopyComponents ends in FinishSetup.
 */
#include "install/component_copy.h"

#include <string>
#include <vector>

#include "install/installation_pages.h"
#include "package/extract_entry.h"
#include "package/package_reader.h"
#include "platform/console/clock.h"
#include "platform/console/screen_calls.h"
#include "platform/dos_files.h"
#include "platform/service_point.h"
#include "shared/run_end.h"
#include "shared/run_context.h"
#include "shared/run_log.h"
#include "shared/unattended.h"

namespace kv {

namespace {

constexpr char kDarkShade = '\xB2';
constexpr char kLightShade = '\xB0';

// The clock counts seconds since midnight; the difference stays right across it.
void PauseOneSecond() {
  const double start = TimeOfDay();
  while (SecondsBetween(start, TimeOfDay()) < 1.0) IdleMoment();
}

}  // namespace

std::int16_t BarStepFor(int entryCount) {
  const int divisor = entryCount - 1;
  if (divisor < 1) return 0;
  int step = kBarWidth / divisor;
  const int twiceRest = 2 * (kBarWidth % divisor);
  // With 9 entries the divisor is 8: 60 / 8 gives 7, rest 4, an exact half, and the odd 7 becomes
  // 8. With 25 entries, 2.5 stays 2. From 121 entries on the step is 0.
  if (twiceRest > divisor || (twiceRest == divisor && step % 2 == 1)) ++step;
  return static_cast<std::int16_t>(step);
}

void AdvanceBar(std::string& BarFill, std::int16_t BarStep, InstallationPages& pages) {
  if (BarStep > 0) BarFill.append(static_cast<std::size_t>(BarStep), kDarkShade);
  // Eight steps of 8 make 64, so the last is not drawn and the bar stays at 56.
  if (BarFill.size() <= static_cast<std::size_t>(kBarWidth)) pages.DrawBar(BarRow(BarFill));
}

void CopyComponents(RunContext& run, const SetupAnswers& answers, const TargetDir& target, InstallationPages& pages) {
  // The header afresh, checked, so that no name or place in it is trusted unseen.
  const std::vector<PackageEntry> entries = ReadCheckedPackage(run.package).entries;
  const auto EntryCount = static_cast<std::int16_t>(entries.size());
  const std::int16_t BarStep = BarStepFor(EntryCount);
  std::string BarFill;

  pages.MarkTask(InstallTask::kCopyFiles);
  // Counts from 1, so starting at 2 passes over the first entry.
  for (int i = 2; i <= EntryCount; ++i) {
    const std::string& name = entries[static_cast<std::size_t>(i - 1)].name;
    if (!answers.Installs(name.front())) continue;
    pages.ShowStatus("Extracting/verifying " + name.substr(1));
    // Asked before the extraction, since afterwards the log could not tell a new file from a
    // replaced one.
    const bool there = Sys().files->Exists(target.Path(name.substr(1)));
    ExtractPackageEntry(run, name, target.WithBackslash());
    LogLine(run, (!there ? "installed " : KeepsExistingFile(name) ? "kept (the existing file stays) " : "replaced ") +
            target.Path(name.substr(1)));
    // The pause lets a person read the name; a run by answers has nobody to read it.
    if (!run.unattended.active) PauseOneSecond();
    AdvanceBar(BarFill, BarStep, pages);
  }
  // Drawn whole, because rounding and entries not chosen can leave the steps short of 60.
  pages.DrawBar(BarRow(std::string(kBarWidth, kLightShade)));
  pages.MarkTask(InstallTask::kPlugAndPlay);
  pages.MarkTask(InstallTask::kStartMailer);
  pages.HideInstallingPage();
  FinishSetup(run, target, pages);
}

}  // namespace kv
