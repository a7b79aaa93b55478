#pragma once

namespace kv {

// The program entry: start-up console, work drive, resume check, self-extraction,
// then the wizard's event loop. Never returns; ends through EndProgram.
[[noreturn]] void SetupMain();

}  // namespace kv
