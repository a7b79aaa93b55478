#pragma once
// The resume file (StateFile, "kvsetup.ins" in the work-drive root): eight CR LF
// lines that carry the wizard's answers across the restart of an upgrade.
#include <cstdint>

namespace kv {

// Writes the StateFile from TargetDir, CurrentDrive and the check boxes CHECK1 to
// CHECK3, CheckShowIssues, OS1 and OS2, replacing an earlier one.
void SaveSetupState();

}  // namespace kv
