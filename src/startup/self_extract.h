#pragma once
// Copying the release package out of the setup executable onto the work drive, with
// a moving bar on the status line, then handing over to the wizard.
#include <cstdint>
#include <string>
#include <vector>

#include "shared/run_context.h"

namespace kv {

// The status-line bar of the copy out of the setup executable: the shades drawn so
// far (at most 80) and the place in the shade cycle.
struct StatusBar {
  std::string line;
  std::int16_t phase = 0;
};

struct SetupRun;

// Copies positions 800,000 to the end of KV299.EXE to the run's package file, announces the
// start, enters the forms display with the welcome page and runs the event loop.
// A setup executable too short to hold a package, one that cannot be read, or a copy
// that cannot be written ends the program with a message naming the file, and no
// partial package file is left. The copy is then checked whole, its header as
// ReadCheckedPackage does and its stored files against the checksum list when it has
// one: a package that fails is removed again and raises PackageFault, which the
// program's entry turns into the release-file error, before the logo or any page.
// The logo is left out when the switches say so.
[[noreturn]] void ExtractReleasePackage(SetupRun& setup);

// The copy, its check and the announcement alone (everything before the logo): the
// resumed run copies a missing or damaged package file again with it, and the tests
// and the benchmark use it. Returns once the package file is complete and sound; a
// copy that fails ends the program as above, with `adviceOnFailure` (what the user can
// do next) after the message on the console. The check's digest becomes the run's.
void CopyReleasePackage(RunContext& run, StatusBar& status, const std::vector<std::string>& adviceOnFailure = {});

// One more shade on the status line, never more than 80 characters.
void AdvanceStatusLine(StatusBar& status);

}  // namespace kv
