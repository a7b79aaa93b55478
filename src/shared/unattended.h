#pragma once
// Whether an answer file answers this run rather than a person, and what the layers
// below the wizard do differently then: no pause after each file, the finish starts
// the mailer only when asked to, and what a box would tell goes to standard error.
// Start-up sets it once (a resumed run from its record); nothing else changes it.
#include <string>

namespace kv {

struct UnattendedRun {
  bool active = false;       // /ANSWERS: (or a record that says it)
  bool startMailer = false;  // StartMailer=Yes
  std::string logFile;       // /LOG:, "" for none
  // The answers' directory had a pending installation, which this run completes.
  bool completesPending = false;
};

UnattendedRun& Unattended();

// No answers' mode, no log, no hook before the commit: as at program start, for tests
// that run the program's steps more than once in one process.
void ResetUnattendedRun();

}  // namespace kv
