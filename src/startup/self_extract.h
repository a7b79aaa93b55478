#pragma once
// Copying the release package out of the setup executable onto the work drive, with
// a moving bar on the status line, then handing over to the wizard.
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// Copies positions 800,000 to the end of KV299.EXE to PackagePath, announces the
// start, enters the forms display with the welcome page and runs the event loop.
// A setup executable too short to hold a package, one that cannot be read, or a copy
// that cannot be written ends the program with a message naming the file, and no
// partial package file is left. The copy is then checked whole, its header as
// ReadCheckedPackage does and its stored files against the checksum list when it has
// one: a package that fails is removed again and raises PackageFault, which the
// program's entry turns into the release-file error, before the logo or any page.
[[noreturn]] void ExtractReleasePackage();

// The copy, its check and the announcement alone (everything before the logo): the
// resumed run copies a missing or damaged package file again with it, and the tests
// and the benchmark use it. Returns once the package file is complete and sound; a
// copy that fails ends the program as above, with `adviceOnFailure` (what the user can
// do next) after the message on the console.
void CopyReleasePackage(const std::vector<std::string>& adviceOnFailure);
inline void CopyReleasePackage() { CopyReleasePackage({}); }

// One more shade on the status line, never more than 80 characters.
void AdvanceStatusLine();

}  // namespace kv
