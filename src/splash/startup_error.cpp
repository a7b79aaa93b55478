#include "splash/startup_error.h"

#include <string>

#include "platform/console/screen_calls.h"
#include "shared/run_end.h"

namespace kv {

void ShowStartupError(std::string_view errorText, std::string_view solutionText) {
  ClearScreen();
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
  // A script that runs the setup must be able to tell this end from a finished one.
  CleanExit(1);
}

}  // namespace kv
