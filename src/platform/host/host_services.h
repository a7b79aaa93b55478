#pragma once
// Building the host services from the KV_* settings and running an entry point on
// them: the main() of the setup program and of every tool that uses the layer.
#include <functional>

namespace kv {

// Sets up drives, console, clock and program host from the environment (KV_DRIVES,
// KV_CONSOLE, KV_KEYS, KV_SCREEN_LOG, KV_CLOCK, KV_CLOCK_START, KV_EXEC_LOG, and the
// tests' power cut KV_CUT_AFTER, KV_CUT_LOG), runs `entry`, and returns the exit
// status: that of EndProgram, 0 when `entry` returns, 2 for a bad setting or an
// untrapped DOS error (its message on standard error).
// The terminal is restored on every way out, Ctrl-C and terminating signals included.
int RunWithHostServices(int argc, char** argv, const std::function<void()>& entry);

}  // namespace kv
