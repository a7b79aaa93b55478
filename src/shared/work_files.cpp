#include "shared/work_files.h"

#include <vector>

#include "platform/ascii_case.h"
#include "platform/dos_files.h"
#include "platform/service_point.h"
#include "shared/dos_path_check.h"
#include "shared/run_context.h"
#include "shared/target_dir.h"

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

std::optional<std::string> WorkFileReplacedBy(const RunContext& run, const TargetDir& target,
                                              std::string_view fileName) {
  if (AbsoluteUpper(target) != AsciiUpper(run.WorkDriveRoot())) return std::nullopt;
  if (!IsWorkFileName(fileName)) return std::nullopt;
  return run.WorkFilePath(fileName);
}

std::optional<std::string> WorkFileNamedBy(const RunContext& run, std::string_view dosPath,
                                           const std::optional<TargetDir>& target) {
  DosFiles& files = *Sys().files;
  const PathText wanted = ResolvePathText(dosPath);
  if (!wanted.path) return std::nullopt;  // no name DOS takes: it names nothing of ours

  std::vector<std::string> ours;
  for (const std::string_view file : work_file::kWorkDriveFiles) ours.push_back(run.WorkFilePath(file));
  ours.emplace_back(work_file::kSetupExecutable);
  if (target) {
    ours.push_back(target->Path(work_file::kDirectoryProbe));
    ours.push_back(target->Path(work_file::kHandOff));
  }
  for (const std::string& path : ours) {
    const PathText own = ResolvePathText(path);
    if (own.path && own.path->SameAs(*wanted.path)) return path;
  }
  // The warning texts are copied out one at a time while the checks run.
  const std::vector<std::string>& levels = wanted.path->levels;
  const PathText root = ResolvePathText(run.WorkDriveRoot());
  if (root.path && levels.size() == 1 && wanted.path->drive == root.path->drive && IsWorkFileName(levels.front())) {
    return run.WorkFilePath(levels.front());
  }

  // The same host file by another drive letter mapped onto the same folder.
  std::string host;
  try {
    host = files.HostPathOf(dosPath);
  } catch (const DosError&) {
    return std::nullopt;
  }
  for (const std::string& path : ours) {
    try {
      if (files.Exists(path) && files.HostPathOf(path) == host) return path;
    } catch (const DosError&) {
    }
  }
  return std::nullopt;
}

}  // namespace kv
