/*
 * Defines the shared globals; drive and root are cut from PackagePath at each call, so both are
 * empty until it is set.
 */
#include "startup/setup_globals.h"

namespace kv {

std::string PackagePath;
std::string CommandLine;
std::string TargetDir;
std::string CurrentDrive;
std::int16_t CreateDirFlag = 0;

std::string WorkDrive() { return PackagePath.substr(0, 2); }
std::string WorkDriveRoot() { return PackagePath.substr(0, 3); }

}  // namespace kv
