#pragma once
// The installation run: the one entry into the checks of an existing installation
// and the installation itself.
#include <cstdint>

namespace kv {

// EntryMode 0: from the ready-to-copy page; 1: from the warnings page's Okay; 2:
// resumed at start-up after the migration tool. Returns only when the run stops at
// the warnings page; every other path ends the program (the migration hand-off, or
// the finish after the copy).
void RunInstallation(std::int16_t EntryMode);

}  // namespace kv
