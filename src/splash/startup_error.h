#pragma once
// The start-up error screen: a failure found while the logo is being prepared, told
// on the plain text screen with what to do about it, then the clean exit.
#include <string>
#include <string_view>

#include "shared/run_context.h"
#include "splash/startup_error_texts.h"

namespace kv {

// The line after the screen's nine for code 401: the package file it names is gone.
std::string StartupError401Cause(std::string_view packagePath);

// Clears the text screen in the colours in force, prints the explanation, "ERROR: "
// with `errorText` and "SOLUTION: " with `solutionText` from the top line, and ends
// through CleanExit of `run` with status 1 (a failure). The text stays on the screen, and on
// the terminal once the program has ended.
// A `causeText` that is not empty follows as a tenth line.
[[noreturn]] void ShowStartupError(const RunContext& run, std::string_view errorText,
                                   std::string_view solutionText, std::string_view causeText = {});

}  // namespace kv
