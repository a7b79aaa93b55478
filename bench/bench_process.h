#pragma once
// Running a program as a child and measuring it: wall time from start to end, the
// processor time it took, its peak resident memory, its exit status. Ours and the reference (cat) are measured
// the same way, so that their ratio compares like with like.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kv::bench {

struct ChildRun {
  std::vector<std::string> argv;  // argv[0] is the program's path
  std::filesystem::path cwd;
  // Set in the child's environment, over the inherited one; every other KV_* setting
  // is dropped, so that the caller's own settings cannot change a run.
  std::vector<std::pair<std::string, std::string>> env;
  std::filesystem::path stdoutFile;  // empty: /dev/null
  std::filesystem::path stderrFile;  // empty: /dev/null; named when the run fails
};

struct ChildResult {
  double seconds = 0;
  double cpuSeconds = 0;  // user and system time, ru_utime + ru_stime
  long maxRssKb = 0;  // ru_maxrss, exec'd programs included
  int status = -1;    // exit status, or 128 + signal
};

// Runs `run` to its end. Throws std::runtime_error when it cannot start.
ChildResult RunChild(const ChildRun& run);

// The same, and throws std::runtime_error naming the program, its status and what
// it wrote on standard error when it does not end with status 0.
ChildResult RunChildOk(const ChildRun& run);

// Writes the dirty pages of the work folder's file system to disk, so that one
// run's write-back does not slow the next; never timed.
void SettleDisk(const std::filesystem::path& folder);

}  // namespace kv::bench
