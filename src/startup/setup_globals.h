#pragma once
// The few module-level globals the setup program's procedures share.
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

// The work drive ("C:") and its root ("C:\"), taken from PackagePath.
std::string WorkDrive();
std::string WorkDriveRoot();

}  // namespace kv
