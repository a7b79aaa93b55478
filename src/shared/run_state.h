#pragma once
// The few module-level globals the setup program's procedures share, and the work
// files' places that follow from them. The wizard's answers and the target directory
// are not among them: they are values the wizard makes and hands on
// (shared/setup_answers.h, shared/target_dir.h).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// The package file on the work drive, e.g. "C:\tobrek.pak"; set once by the probe.
extern std::string PackagePath;
// The digest of the package's header and checksum list (HeaderAndListDigest) that
// every read of the header must give: the setup program's stamp or the resumed run's
// record until the check at start, then what that check found. Empty until one of
// them says; a package file replaced or damaged after the check is refused by it.
extern std::optional<std::uint64_t> PackageDigest;
// The command-line tail in upper case; asked only whether it holds "NOLOGO".
extern std::string CommandLine;

// The status-line bar of the copy out of the setup executable: the shades drawn so
// far (at most 80) and the place in the shade cycle.
extern std::string StatusLine;
extern std::int16_t StatusPhase;

// PackagePath on the work drive `letter`.
std::string PackagePathOn(char letter);
// The work drive ("C:") and its root ("C:\"), taken from PackagePath.
std::string WorkDrive();
std::string WorkDriveRoot();
// A work file in the work-drive root (shared/work_files.h names them).
std::string WorkFilePath(std::string_view name);
// The resume file in the work-drive root.
std::string StateFilePath();

// Every global above back to its value at program start, for tests that run the
// program's steps more than once in one process.
void ResetRunState();

}  // namespace kv
