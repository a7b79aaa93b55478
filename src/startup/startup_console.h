#pragma once
// The steps of the start-up before the package is copied out.

namespace kv {

// The setup executable, looked for in the DOS current directory.
inline constexpr const char* kSetupExecutable = "KV299.EXE";

// Pages, appearance and welcome banner; the work-drive probe (C to Z, errors trapped)
// that sets PackagePath; the proposed directory in InstallDir. Ends the program with
// the privilege text when no drive is writable.
void InitializeSetup();

// Ten one-second steps on the status line; F4 sets CommandLine to "NOLOGO" and ends
// the countdown at once. Other keys are dropped.
void RunF4Countdown();

}  // namespace kv
