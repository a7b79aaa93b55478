/*
 * Builds work-file paths from a drive letter: 'C' gives a package path starting "C:\", from which
 * the root is cut.
 */
#include "shared/run_context.h"

#include "shared/work_files.h"

namespace kv {

std::string RunContext::StateFilePath() const { return WorkFilePath(work_file::kStateFile); }

std::string PackagePathOn(char letter) { return std::string(1, letter) + ":\\" + std::string(work_file::kPackage); }

RunContext RunContextOn(char letter) {
  RunContext run;
  run.package.path = PackagePathOn(letter);
  return run;
}

}  // namespace kv
