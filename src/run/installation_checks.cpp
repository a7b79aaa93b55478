#include "run/installation_checks.h"

#include <string>

#include "package/extract_entry.h"
#include "platform/dos_file_guards.h"
#include "platform/dos_files.h"
#include "platform/service_point.h"
#include "shared/run_context.h"
#include "shared/run_log.h"
#include "shared/work_files.h"

namespace kv {

namespace {

void ReleaseTest(RunContext& context, const TargetDir& target, CheckRun& run, InstallationPages& pages) {
  DosFiles& files = *Sys().files;
  const std::string parameterFile = target.Path("korvane.prm");
  if (!files.Exists(parameterFile)) {
    AddWarning(context, 11, run, pages);
    run.noParameterFile = true;
    return;
  }

  // A file the mailer wrote, not we: a line it lacks reads as empty, so a short or
  // empty file still lets every check run.
  OpenDosFile prm(files, parameterFile, OpenMode::kInput);
  // The mailer's own file, of any length: the first line is read as far as a string
  // of the mailer goes and no further, so that a huge line costs no memory.
  std::string line;
  files.ReadLineUpTo(prm.get(), &line, kMaxStringLength, nullptr);
  run.VersionClass = VersionClassOf(line);
  if (run.VersionClass == 2) AddWarning(context, 12, run, pages);
  if (run.VersionClass == 1) AddWarning(context, 13, run, pages);
  for (int number = 2; number <= 6; ++number) {
    if (!files.ReadLineUpTo(prm.get(), &line, kMaxStringLength, nullptr)) line.clear();
  }
  // An empty sixth line names no directory: the Areafix test then looks under the
  // current directory, as without a parameter file.
  run.PrmLine6Dir = line;
  if (!run.PrmLine6Dir.empty() && run.PrmLine6Dir.back() != '\\') run.PrmLine6Dir += '\\';
  prm.Close();
}

void FileTests(RunContext& context, const TargetDir& target, CheckRun& run, InstallationPages& pages) {
  DosFiles& files = *Sys().files;
  for (const FileTest& test : kFileTests) {
    const std::string& base = test.underPrmLine6Dir ? run.PrmLine6Dir : target.WithBackslash();
    if (files.Exists(base + std::string(test.pattern))) AddWarning(context, test.warning, run, pages);
  }
}

}  // namespace

std::int16_t VersionClassOf(std::string_view firstLine) {
  std::int16_t versionClass = 0;
  if (firstLine.find("1.") != std::string_view::npos) versionClass = 2;
  for (const std::string_view series : {"2.0", "2.1", "2.2", "2.3", "2.4", "2.5"}) {
    if (firstLine.find(series) != std::string_view::npos) versionClass = 1;
  }
  return versionClass;
}

void AddWarning(RunContext& context, std::int16_t n, CheckRun& run, InstallationPages& pages) {
  run.LastWarning = n;
  ExtractPackageEntry(context, work_file::WarningTextEntry(n), context.WorkDriveRoot());

  DosFiles& files = *Sys().files;
  const std::string textFile = context.WorkFilePath(work_file::WarningTextCopy(n));
  {
    OpenDosFile text(files, textFile, OpenMode::kInput);
    std::string line;
    while (files.ReadLine(text.get(), &line)) {
      if (!line.empty()) LogLine(context, "finding: " + line);
      pages.AddWarningLine(line);
    }
    text.Close();
  }
  pages.AddWarningLine("(#" + std::to_string(n) + ")");
  pages.AddWarningLine("");
  DeleteIfPresent(files, textFile);
}

CheckRun CheckExistingInstallation(RunContext& context, const SetupAnswers& answers, const TargetDir& target,
                                   InstallationPages& pages) {
  CheckRun run;
  if (!answers.mainProgram || !Sys().files->Exists(target.Path("KV.EXE"))) return run;
  ReleaseTest(context, target, run, pages);
  FileTests(context, target, run, pages);
  return run;
}

}  // namespace kv
