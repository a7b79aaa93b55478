#include "install/migration_handoff.h"

#include "package/extract_entry.h"
#include "platform/service_point.h"
#include "shared/run_state.h"

namespace kv {

void HandOffToMigrationTool() {
  ExtractPackageEntry("0KVUPD.EXE", WorkDriveRoot());
  Sys().program->StartInPlace(WorkDriveRoot() + "KVUPD.EXE", WorkDrive());
  EndProgram(2);  // not reached: a start in our place never comes back
}

}  // namespace kv
