/*
 * Puts the caller's texts into a fixed nine-line screen, prints it line by line on the cleared
 * text console and then ends the run, so control does not come back.
 */
#include "splash/startup_error.h"

#include <string>

#include "platform/console/screen_calls.h"
#include "shared/run_end.h"

namespace kv {

std::string StartupError401Cause(std::string_view packagePath) {
  return "The package file " + std::string(packagePath) + " has gone from the work drive.";
}

void ShowStartupError(const RunContext& run, std::string_view errorText, std::string_view solutionText,
                      std::string_view causeText) {
  ClearScreen();
  // An empty solution, as code 401 has, still prints its bare label.
  const std::string lines[] = {
      "",
      "The Setup Wizard has encountered a problem and cannot continue.",
      "Correct the problem as follows and restart SETUP again, or",
      "contact technical support or the Fidonet KORVANE echo.",
      "",
      "ERROR: " + std::string(errorText),
      "",
      "SOLUTION: " + std::string(solutionText),
      "",
  };
  for (const std::string& line : lines) PrintText(line, true);
  // Code 402 comes with an empty cause, so its screen ends at the blank ninth line.
  if (!causeText.empty()) PrintText(causeText, true);
  // A script that runs the setup must be able to tell this end from a finished one.
  CleanExit(run, 1);
}

}  // namespace kv
