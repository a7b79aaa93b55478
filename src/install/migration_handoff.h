#pragma once
// The hand-off of an upgrade to the settings-migration tool, which migrates the
// settings of the installation the StateFile names and starts the setup program
// again, to resume from the StateFile.
namespace kv {

// Copies KVUPD.EXE to the work-drive root and starts it there in the setup
// program's place, with the work drive as its argument. The package file and the
// StateFile stay for the resumed run.
[[noreturn]] void HandOffToMigrationTool();

}  // namespace kv
