#pragma once
// The few module-level globals the setup program's procedures share. Every layer
// above the platform may read and set them; nothing else keeps state between steps
// but the controls of the pages.
#include <cstdint>
#include <string>

namespace kv {

// The package file on the work drive, e.g. "C:\tobrek.pak"; set once by the probe.
extern std::string PackagePath;
// The command-line tail in upper case; asked only whether it holds "NOLOGO".
extern std::string CommandLine;
// The installation directory with one trailing backslash.
extern std::string TargetDir;
// Letter and colon of the DOS current drive when the directory page was confirmed.
extern std::string CurrentDrive;
// 1 when the user agreed to create a missing target directory.
extern std::int16_t CreateDirFlag;

// The status-line bar of the copy out of the setup executable: the shades drawn so
// far (at most 80) and the place in the shade cycle.
extern std::string StatusLine;
extern std::int16_t StatusPhase;

// The work drive ("C:") and its root ("C:\"), taken from PackagePath.
std::string WorkDrive();
std::string WorkDriveRoot();
// The resume file, WorkDrive() + "\kvsetup.ins".
std::string StateFilePath();

// Every global above back to its value at program start, for tests that run the
// program's steps more than once in one process.
void ResetRunState();

}  // namespace kv
