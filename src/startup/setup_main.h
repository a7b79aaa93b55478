#pragma once

namespace kv {

// The program entry: start-up console, work drive, resume check, self-extraction,
// then the wizard's event loop. Never returns; ends through EndProgram.
[[noreturn]] void SetupMain();

// Pages, appearance and welcome banner; the work-drive probe (C to Z, errors trapped)
// that sets PackagePath; the proposed directory on the directory page. Ends the
// program with the privilege text when no drive is writable.
void InitializeSetup();

}  // namespace kv
