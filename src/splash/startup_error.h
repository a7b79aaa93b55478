#pragma once
// The start-up error screen: a failure found while the logo is being prepared, told
// on the plain text screen with what to do about it, then the clean exit.
#include <string_view>

#include "splash/startup_error_texts.h"

namespace kv {

// Clears the text screen in the colours in force, prints the explanation, "ERROR: "
// with `errorText` and "SOLUTION: " with `solutionText` from the top line, and ends
// through CleanExit with status 1 (a failure). The text stays on the screen, and on
// the terminal once the program has ended.
[[noreturn]] void ShowStartupError(std::string_view errorText, std::string_view solutionText);

}  // namespace kv
