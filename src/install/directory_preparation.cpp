#include "install/directory_preparation.h"

#include <cstddef>
#include <algorithm>
#include <string>
#include <vector>

#include "install/installation_pages.h"
#include "package/extract_entry.h"
#include "package/package_reader.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/service_point.h"
#include "shared/run_log.h"
#include "shared/dos_path_check.h"
#include "shared/durable_run.h"

namespace kv {

namespace {

// Enough names for the user to recognise the files; a box holds only so many lines.
constexpr std::size_t kNamesShown = 20;

void ReportFilesNotRemoved(const TargetDir& target, const std::vector<std::string>& names,
                           const std::string& firstReason, UserBoxes& boxes) {
  std::string message;
  if (names.size() == 1) {
    message = "The old file " + target.Path(names.front()) + " could not be removed (" + firstReason +
              "). Delete it by hand once the installation is done.";
  } else {
    message = std::to_string(names.size()) + " old files could not be removed from " + target.WithBackslash() + ": ";
    for (std::size_t i = 0; i < names.size() && i < kNamesShown; ++i) message += (i ? ", " : "") + names[i];
    if (names.size() > kNamesShown) message += " and " + std::to_string(names.size() - kNamesShown) + " more";
    message += " (" + firstReason + "). Delete them by hand once the installation is done.";
  }
  boxes.ShowError(message);
}

// The stored names, in upper case, of the chosen entries the copy writes over an
// existing file (every one but those kept as they are).
std::vector<std::string> NamesTheCopyReplaces(const PackageFile& package, const SetupAnswers& answers) {
  std::vector<std::string> names;
  const std::vector<PackageEntry> entries = ReadCheckedPackage(package).entries;
  for (std::size_t i = 1; i < entries.size(); ++i) {
    const std::string storedName = entries[i].name.substr(1);
    if (answers.Installs(entries[i].name.front()) && !KeepsExistingFile(storedName)) {
      names.push_back(dos::UpperCp437(storedName));
    }
  }
  return names;
}

}  // namespace

void PrepareDirectory(RunContext& run, const TargetDir& target, InstallationPages& pages) {
  pages.ShowStatus("Preparing the directory...");
  DosFiles& files = *Sys().files;
  const DirectoryPlace place = InspectDirectoryPlace(target);
  if (place.fault == DirectoryPlace::Fault::kNoDrive || place.fault == DirectoryPlace::Fault::kInTheWay) {
    throw DosError(DosErrorCode::kPathNotFound, target.WithoutBackslash(), "cannot be created: " + place.what);
  }
  for (const std::string& level : place.missingLevels) {
    NoteNameChangedOf(run, level);
    files.MakeDirectory(level);
  }
  for (const std::string_view subdirectory : kSubdirectories) {
    // Noted whether made now or by a run cut off before: the folder above it may not
    // have been committed since.
    NoteNameChangedOf(run, target.Path(subdirectory));
    try {
      files.MakeDirectory(target.Path(subdirectory));
    } catch (const DosError&) {
      // Most often it exists already; a tree the sysop has half made stays as it is.
    }
  }
}

void RemoveStaleFiles(RunContext& run, const TargetDir& target, const SetupAnswers& answers, UserBoxes& boxes) {
  DosFiles& files = *Sys().files;
  const std::vector<std::string> replaced = NamesTheCopyReplaces(run.package, answers);
  std::vector<std::string> notRemoved;
  std::string firstReason;
  NoteNamesChangedIn(run, target.WithBackslash());
  for (const std::string_view pattern : StaleFileList) {
    const std::string wanted = target.Path(pattern);
    if (!files.Exists(wanted)) continue;
    for (const std::string& name : files.FindAll(wanted)) {
      if (std::find(replaced.begin(), replaced.end(), dos::UpperCp437(name)) != replaced.end()) continue;
      try {
        files.Delete(target.Path(name));
        LogLine(run, "removed the stale file " + target.Path(name));
      } catch (const DosError& error) {
        if (notRemoved.empty()) firstReason = error.reason();
        notRemoved.push_back(name);
      }
    }
  }
  if (!notRemoved.empty()) ReportFilesNotRemoved(target, notRemoved, firstReason, boxes);
}

}  // namespace kv
