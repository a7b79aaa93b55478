#pragma once
// Whether an answer file answers this run rather than a person, and what the layers
// below the wizard do differently then: no pause after each file, the finish starts
// the mailer only when asked to, and what a box would tell goes to standard error.
// Start-up sets it once in the run's context (a resumed run from its record); nothing
// else changes it.

namespace kv {

struct UnattendedRun {
  bool active = false;       // /ANSWERS: (or a record that says it)
  bool startMailer = false;  // StartMailer=Yes
  // The answers' directory had a pending installation, which this run completes.
  bool completesPending = false;
};

}  // namespace kv
