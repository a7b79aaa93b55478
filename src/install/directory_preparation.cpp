#include "install/directory_preparation.h"

#include <cstddef>
#include <string>
#include <vector>

#include "install/installing_page.h"
#include "platform/dos_files.h"
#include "platform/forms/forms.h"
#include "platform/service_point.h"
#include "shared/message_box.h"
#include "shared/run_state.h"

namespace kv {

namespace {

// Enough names for the user to recognise the files; a box holds only so many lines.
constexpr std::size_t kNamesShown = 20;

void ReportFilesNotRemoved(const std::vector<std::string>& names, const std::string& firstReason) {
  std::string message;
  if (names.size() == 1) {
    message = "The old file " + TargetDir + names.front() + " could not be removed (" + firstReason +
              "). Delete it by hand once the installation is done.";
  } else {
    message = std::to_string(names.size()) + " old files could not be removed from " + TargetDir + ": ";
    for (std::size_t i = 0; i < names.size() && i < kNamesShown; ++i) message += (i ? ", " : "") + names[i];
    if (names.size() > kNamesShown) message += " and " + std::to_string(names.size() - kNamesShown) + " more";
    message += " (" + firstReason + "). Delete them by hand once the installation is done.";
  }
  ShowMessage(message, forms::kMsgOk, "Error");
}

}  // namespace

void PrepareDirectory() {
  ShowStatus("Preparing the directory...");
  DosFiles& files = *Sys().files;
  for (const std::string_view subdirectory : kSubdirectories) {
    try {
      files.MakeDirectory(TargetDir + std::string(subdirectory));
    } catch (const DosError&) {
      // Most often it exists already; a tree the sysop has half made stays as it is.
    }
  }
}

void RemoveStaleFiles() {
  DosFiles& files = *Sys().files;
  std::vector<std::string> notRemoved;
  std::string firstReason;
  for (const std::string_view pattern : StaleFileList) {
    const std::string wanted = TargetDir + std::string(pattern);
    if (!files.Exists(wanted)) continue;
    for (const std::string& name : files.FindAll(wanted)) {
      try {
        files.Delete(TargetDir + name);
      } catch (const DosError& error) {
        if (notRemoved.empty()) firstReason = error.reason();
        notRemoved.push_back(name);
      }
    }
  }
  if (!notRemoved.empty()) ReportFilesNotRemoved(notRemoved, firstReason);
}

}  // namespace kv
