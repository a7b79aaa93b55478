#pragma once
// The setup program's own work files guarded against what it writes for the user: a
// release file installed into the work-drive root, or an export, must never take the
// place of the package, the StateFile or another file the run still needs.
#include <optional>
#include <string>
#include <string_view>

#include "shared/run_context.h"
#include "shared/target_dir.h"

namespace kv {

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
