#include "shared/run_state.h"

namespace kv {

std::string PackagePath;
std::string CommandLine;
std::string TargetDir;
std::string CurrentDrive;
std::int16_t CreateDirFlag = 0;
std::string StatusLine;
std::int16_t StatusPhase = 0;

std::string WorkDrive() { return PackagePath.substr(0, 2); }
std::string WorkDriveRoot() { return PackagePath.substr(0, 3); }
std::string StateFilePath() { return WorkDrive() + "\\kvsetup.ins"; }

void ResetRunState() {
  PackagePath.clear();
  CommandLine.clear();
  TargetDir.clear();
  CurrentDrive.clear();
  CreateDirFlag = 0;
  StatusLine.clear();
  StatusPhase = 0;
}

}  // namespace kv
