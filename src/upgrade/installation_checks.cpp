/*
 * Checks an installation already in the target directory and fills the warnings page with what it
 * finds. CheckExistingInstallation runs ReleaseTest first, because that takes from the parameter
 * file the directory which FileTests then puts in front of some of its patterns. Both report
 * through AddWarning, which records the number in the shared CheckRun and appends the warning's
 * text to the list. The checks do not empty the list themselves; EmptyWarningList does that when
 * called.
 */
#include "upgrade/installation_checks.h"

#include <string>

#include "package/extract_entry.h"
#include "platform/dos_file_guards.h"
#include "platform/dos_files.h"
#include "platform/forms/forms.h"
#include "platform/service_point.h"
#include "shared/run_state.h"

namespace kv {

namespace {

constexpr std::string_view kWarningList = "WarningList";

void ReleaseTest(CheckRun& run) {
  DosFiles& files = *Sys().files;
  const std::string parameterFile = TargetDir + "korvane.prm";
  if (!files.Exists(parameterFile)) {
    AddWarning(11, run);
    forms::SetValue("Kvsetupo", "CHECK1", 0);
    return;
  }

  // A file the mailer wrote, not we: a line it lacks reads as empty, so a short or
  // empty file still lets every check run.
  OpenDosFile prm(files, parameterFile, OpenMode::kInput);
  std::string line;
  files.ReadLine(prm.get(), &line);
  run.VersionClass = VersionClassOf(line);
  if (run.VersionClass == 2) AddWarning(12, run);
  if (run.VersionClass == 1) AddWarning(13, run);
  for (int number = 2; number <= 6; ++number) {
    if (!files.ReadLine(prm.get(), &line)) line.clear();
  }
  // An empty sixth line names no directory: the Areafix test then looks under the
  // current directory, as without a parameter file.
  run.PrmLine6Dir = line;
  if (!run.PrmLine6Dir.empty() && run.PrmLine6Dir.back() != '\\') run.PrmLine6Dir += '\\';
  prm.Close();
}

void FileTests(CheckRun& run) {
  DosFiles& files = *Sys().files;
  for (const FileTest& test : kFileTests) {
    const std::string& base = test.underPrmLine6Dir ? run.PrmLine6Dir : TargetDir;
    if (files.Exists(base + std::string(test.pattern))) AddWarning(test.warning, run);
  }
}

}  // namespace

void EmptyWarningList() {
  while (forms::ListCount(kWarningsPage, kWarningList) > 0) forms::RemoveItem(kWarningsPage, kWarningList, 0);
}

std::int16_t VersionClassOf(std::string_view firstLine) {
  std::int16_t versionClass = 0;
  if (firstLine.find("1.") != std::string_view::npos) versionClass = 2;
  // Runs after the test for "1." because a 2.x line can contain that text too: "2.1.4" first gives
  // 2, then matches "2.1" and ends as 1. A line that matches nothing gives 0.
  for (const std::string_view series : {"2.0", "2.1", "2.2", "2.3", "2.4", "2.5"}) {
    if (firstLine.find(series) != std::string_view::npos) versionClass = 1;
  }
  return versionClass;
}

void AddWarning(std::int16_t n, CheckRun& run) {
  run.LastWarning = n;
  const std::string number = std::to_string(n);
  // The package entry's name starts with a 0 that the file on disk lacks: warning 11 is entry
  // 0kvswerrs.11 and is read from kvswerrs.11.
  ExtractPackageEntry("0kvswerrs." + number, WorkDriveRoot());

  DosFiles& files = *Sys().files;
  const std::string textFile = WorkDriveRoot() + "kvswerrs." + number;
  {
    OpenDosFile text(files, textFile, OpenMode::kInput);
    std::string line;
    while (files.ReadLine(text.get(), &line)) forms::AddItem(kWarningsPage, kWarningList, line);
    text.Close();
  }
  forms::AddItem(kWarningsPage, kWarningList, "(#" + number + ")");
  forms::AddItem(kWarningsPage, kWarningList, "");
  if (files.Exists(textFile)) files.Delete(textFile);
}

CheckRun CheckExistingInstallation() {
  CheckRun run;
  if (forms::GetValue("Kvsetupo", "CHECK1") != 1 || !Sys().files->Exists(TargetDir + "KV.EXE")) return run;
  ReleaseTest(run);
  FileTests(run);
  return run;
}

}  // namespace kv
