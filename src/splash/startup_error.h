#pragma once
// The start-up error screen: a failure found while the logo is being prepared, told
// on the plain text screen with what to do about it, then the clean exit.
#include <string_view>

namespace kv {

// The error and solution texts of one start-up error code.
struct StartupErrorText {
  std::string_view error;
  std::string_view solution;
};

// No package file on the work drive when the logo step begins.
inline constexpr StartupErrorText kStartupError401{"The release file is corrupt (code 401)", ""};
// The logo's pixel-aspect-ratio byte is not 0; F4 at the start-up prompt skips the logo.
inline constexpr StartupErrorText kStartupError402{"The Setup Wizard cannot initialize (code 402)",
                                                   "Run the Setup Wizard again, but press F4 when prompted."};
// Something other than an extension or an image comes first in the logo.
inline constexpr StartupErrorText kStartupError403{"The Setup Wizard cannot unpack a file (code 403)", ""};
// The logo's image brings its own palette.
inline constexpr StartupErrorText kStartupError404{"The Setup Wizard cannot unpack a file (code 404)", ""};

// Clears the text screen in the colours in force, prints the explanation, "ERROR: "
// with `errorText` and "SOLUTION: " with `solutionText` from the top line, and ends
// through CleanExit with status 1 (a failure). The text stays on the screen, and on
// the terminal once the program has ended.
[[noreturn]] void ShowStartupError(std::string_view errorText, std::string_view solutionText);

}  // namespace kv
