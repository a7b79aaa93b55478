/*
 * Holds the run's shared values as globals; the work-file paths are cut from PackagePath, so that
 * must be set first.
 */
#include "shared/run_state.h"

#include "shared/state_file.h"
#include "shared/unattended.h"

#include "shared/durable_run.h"
#include "shared/work_files.h"

namespace kv {

std::string PackagePath;
std::optional<std::uint64_t> PackageDigest;
std::string CommandLine;
std::string StatusLine;
std::int16_t StatusPhase = 0;

std::string PackagePathOn(char letter) { return std::string(1, letter) + ":\\" + std::string(work_file::kPackage); }
std::string WorkDrive() { return PackagePath.substr(0, 2); }
// While PackagePath is empty this is "" too, and WorkFilePath then gives a bare name without a
// drive.
std::string WorkDriveRoot() { return PackagePath.substr(0, 3); }
std::string WorkFilePath(std::string_view name) { return WorkDriveRoot() + std::string(name); }
std::string StateFilePath() { return WorkFilePath(work_file::kStateFile); }

void ResetRunState() {
  PackagePath.clear();
  PackageDigest.reset();
  CommandLine.clear();
  StatusLine.clear();
  StatusPhase = 0;
  // State kept outside the globals above, which clearing them would leave to the next run.
  ForgetNotedFolders();
  Unattended() = UnattendedRun{};
  SetBeforeCommit(nullptr);
}

}  // namespace kv
