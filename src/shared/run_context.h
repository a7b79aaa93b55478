#pragma once
// The run's context: what the start finds once (the work drive, the package file and
// the digest of its check at start, the answers' mode and the log) and what the run
// notes as it goes (the folders whose names it changed). The start makes one and passes it down by reference;
// nothing reaches it through a global, so a test makes its own. The wizard's answers
// and the target directory are values the wizard makes and hands on
// (shared/setup_answers.h, shared/target_dir.h).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/unattended.h"

namespace kv {

// The package file on the work drive and the digest of its header and checksum list
// (HeaderAndListDigest) that every read of the header must give: the setup program's
// stamp or the resumed run's record until the check at start, then what that check
// found. No digest until one of them says; a package file replaced or damaged after
// the check is refused by it.
struct PackageFile {
  std::string path;  // "C:\tobrek.pak"
  std::optional<std::uint64_t> digest;
};

struct RunContext {
  // Empty until the probe has found the work drive.
  PackageFile package;
  // The folders the run changed names in since the last barrier, in the order noted
  // (shared/durable_run.h).
  std::vector<std::string> notedFolders;
  // Whether answers run it, and what follows from that (shared/unattended.h).
  UnattendedRun unattended;
  // The DOS path of the run's log (shared/run_log.h), "" for none.
  std::string logFile;
  // What is written just before every commit (the answers of /SAVE:), nothing when
  // empty. A DosError it throws comes before the commit: the run is not committed.
  std::function<void()> beforeCommit;
  // Under answers, a box the answers did not answer since the page was answered: the
  // run ends once the page's handler returns.
  bool boxUnanswered = false;

  bool HasWorkDrive() const { return !package.path.empty(); }
  // The work drive ("C:") and its root ("C:\"), taken from the package's path.
  std::string WorkDrive() const { return package.path.substr(0, 2); }
  std::string WorkDriveRoot() const { return package.path.substr(0, 3); }
  // A work file in the work-drive root (shared/work_files.h names them).
  std::string WorkFilePath(std::string_view name) const { return WorkDriveRoot() + std::string(name); }
  // The resume file in the work-drive root.
  std::string StateFilePath() const;
};

// The package's path on the work drive `letter`.
std::string PackagePathOn(char letter);
// A context whose work drive is `letter`, nothing noted and no digest yet.
RunContext RunContextOn(char letter);

}  // namespace kv
