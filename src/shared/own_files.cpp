#include "shared/own_files.h"

#include "platform/ascii_case.h"
#include "platform/dos_files.h"
#include "platform/service_point.h"
#include "shared/run_state.h"
#include "shared/work_files.h"

namespace kv {

namespace {

// The target as an absolute directory in upper case: "\KV\" on the current drive
// is "C:\KV\".
std::string AbsoluteUpper(const TargetDir& target) {
  std::string dir = AsciiUpper(target.WithBackslash());
  if (dir.size() < 2 || dir[1] != ':') dir = AsciiUpper(Sys().files->CurrentDrive()) + dir;
  return dir;
}

bool IsWorkFileName(std::string_view name) {
  const std::string upper = AsciiUpper(name);
  for (const std::string_view file : work_file::kWorkDriveFiles) {
    if (upper == AsciiUpper(file)) return true;
  }
  // The warning texts are copied out one at a time while the checks run.
  return upper.starts_with(AsciiUpper(work_file::CopyOf(work_file::kWarningTextEntryStem)));
}

}  // namespace

std::optional<std::string> WorkFileReplacedBy(const TargetDir& target, std::string_view fileName) {
  if (AbsoluteUpper(target) != AsciiUpper(WorkDriveRoot())) return std::nullopt;
  if (!IsWorkFileName(fileName)) return std::nullopt;
  return WorkFilePath(fileName);
}

std::optional<std::string> WorkFileNamedBy(std::string_view dosPath) {
  DosFiles& files = *Sys().files;
  std::string wanted;
  try {
    wanted = files.HostPathOf(dosPath);
  } catch (const DosError&) {
    return std::nullopt;  // nothing there by that name: no work file either
  }
  for (const std::string_view file : work_file::kWorkDriveFiles) {
    const std::string path = WorkFilePath(file);
    try {
      if (files.Exists(path) && files.HostPathOf(path) == wanted) return path;
    } catch (const DosError&) {
    }
  }
  return std::nullopt;
}

}  // namespace kv
