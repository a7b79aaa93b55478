#pragma once
// A start that finds the StateFile: the second run of a two-run upgrade, or the start
// after a committed run was cut off. The wizard's answers are taken back from the
// StateFile and the installation resumed without any page before it.

namespace kv {

struct SetupRun;

// Takes the target directory and the answers from the StateFile and runs the
// installation resumed, without any page before it; should that return, the forms
// event loop runs. The StateFile stays until the finish deletes it, so that a resumed
// run that is cut off or fails resumes again at the next start (a failure says so, and
// how to start over). After the migration tool the run first deletes the work-drive
// copies of KVUPD.EXE and of the parameter file. A StateFile that cannot be used is
// said on the console, naming it, and deleted, so that the next start runs the wizard;
// the program ends with status 1 and nothing resumed. Never returns.
[[noreturn]] void ResumeFromStateFile(SetupRun& setup);

}  // namespace kv
