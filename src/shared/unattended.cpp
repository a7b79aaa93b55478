/*
 * Keeps one run record for the whole process, made at first use.
 */
#include "shared/unattended.h"

#include "shared/run_log.h"
#include "shared/state_file.h"

namespace kv {

UnattendedRun& Unattended() {
  static UnattendedRun run;
  return run;
}

void ResetUnattendedRun() {
  // Assigned in place, so references already handed out see the defaults.
  Unattended() = UnattendedRun{};
  SetBeforeCommit(nullptr);
  ContinueRunLog("");
}

}  // namespace kv
