#pragma once
// The second run of a two-run upgrade: the wizard's answers taken back from the
// StateFile and the installation resumed without any page before it.

namespace kv {

// Takes the target directory and the answers from the StateFile, deletes it and the
// work-drive copy of KVUPD.EXE, and runs the installation resumed; should that return, the forms event loop runs. A StateFile that cannot be
// used is said on the console, naming it, and deleted, so that the next start runs
// the wizard; the program ends with status 1 and nothing resumed. Never returns.
[[noreturn]] void ResumeFromStateFile();

}  // namespace kv
