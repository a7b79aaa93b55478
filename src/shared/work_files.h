#pragma once
// The files the setup program makes for its own work, each named here once, in the
// spelling that creates it (DOS names ignore case, so every other spelling finds the
// same file). All but the directory probe and the hand-off file live in the root of
// the work drive. The guards over them follow at the end; they only declare the run's
// types, so that the release tools can take the names alone.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kv::work_file {

// The setup executable itself, in the DOS current directory: the program and the
// release package behind it. The migration tool starts it again from there.
inline constexpr std::string_view kSetupExecutable = "KV299.EXE";

// The release package copied out of the setup executable.
inline constexpr std::string_view kPackage = "tobrek.pak";
// The resume file that carries the answers across the migration tool's run.
inline constexpr std::string_view kStateFile = "kvsetup.ins";
// Beside the StateFile: what the committed run decided about the target directory,
// so that a resumed run does what the first would have done.
inline constexpr std::string_view kDecisionRecord = "kvsetup.dec";
// Created and deleted again to find a writable drive.
inline constexpr std::string_view kDriveProbe = "kvsetup.tmp";
// Created and deleted again in the target directory to see that it can be written.
inline constexpr std::string_view kDirectoryProbe = "TEST.$$$";
// The one line the installed mailer reads at its first start, in the target directory.
inline constexpr std::string_view kHandOff = "kv06.dat";
// The installation's parameter file as it was before the migration tool ran, copied
// just before the hand-off: a tool that fails, or whose end is not known, may have
// changed the settings in part, and this copy is then kept for the user.
inline constexpr std::string_view kSettingsCopy = "kvsetup.prm";

// Copies of package entries: an entry lands under its name without the digit.
inline constexpr std::string_view kMigrationToolEntry = "0KVUPD.EXE";
inline constexpr std::string_view kLogoEntry = "0tobrek.gif";
inline constexpr std::string_view kWarningTextEntryStem = "0kvswerrs.";
constexpr std::string_view CopyOf(std::string_view entry) { return entry.substr(1); }
inline constexpr std::string_view kMigrationTool = CopyOf(kMigrationToolEntry);
inline constexpr std::string_view kLogo = CopyOf(kLogoEntry);

// The files in the work-drive root that the run still needs while it lasts (the
// warning texts' copies aside, which come and go within the checks).
inline constexpr std::array<std::string_view, 7> kWorkDriveFiles = {
    kPackage, kStateFile, kDecisionRecord, kDriveProbe, kMigrationTool, kLogo, kSettingsCopy};

// The files of a run in the work-drive root that every way out of it removes, in the
// order an end removes them: the StateFile last, so that an end cut off on its way
// resumes and ends again. A run undone after the hand-off goes the other way, the
// StateFile first; a start without a StateFile removes the others as left-overs. The
// copy of the parameter file is not among them: it is kept for the user whenever a
// migration may have changed the settings.
inline constexpr std::array<std::string_view, 4> kRunFiles = {kPackage, kMigrationTool, kDecisionRecord, kStateFile};

// "0kvswerrs.12" and its copy "kvswerrs.12".
inline std::string WarningTextEntry(int number) {
  return std::string(kWarningTextEntryStem) + std::to_string(number);
}
inline std::string WarningTextCopy(int number) { return std::string(CopyOf(WarningTextEntry(number))); }

}  // namespace kv::work_file

namespace kv {

struct RunContext;
class TargetDir;

// The setup program's own work files guarded against what it writes for the user: a
// release file installed into the work-drive root, or an export, must never take the
// place of the package, the StateFile or another file the run still needs.

// The work file (its DOS path in the work-drive root) that a file of the name
// `fileName` in `target` would replace; nothing when `target` is not the work-drive
// root or the name is none of the work files'.
std::optional<std::string> WorkFileReplacedBy(const RunContext& run, const TargetDir& target,
                                              std::string_view fileName);

// The work file that `dosPath` names, whether it exists now or not: the path as DOS
// resolves it (drive, current directory, "." and "..", any letter case) against the
// work-drive root's files, the setup executable in the current directory, and the
// directory probe and hand-off file of `target` when given; or, for one that exists,
// the same host file by another drive. Nothing when it names none.
std::optional<std::string> WorkFileNamedBy(const RunContext& run, std::string_view dosPath,
                                           const std::optional<TargetDir>& target);

}  // namespace kv
