#pragma once
// The start-up error screen: a failure found while the logo is being prepared, told
// on the plain text screen with what to do about it, then the clean exit.
#include <string>
#include <string_view>

namespace kv {

// The error and solution texts of one start-up error code, and what was found in
// words (a line of its own after the screen's nine; empty for none).
struct StartupErrorText {
  std::string_view error;
  std::string_view solution;
  std::string_view cause = {};
};

// No package file on the work drive when the logo step begins; the cause names the
// file, so it is made where the path is known (StartupError401Cause).
inline constexpr StartupErrorText kStartupError401{"The release file is corrupt (code 401)", ""};
// The logo's pixel-aspect-ratio byte is not 0; F4 at the start-up prompt skips the logo.
inline constexpr StartupErrorText kStartupError402{"The Setup Wizard cannot initialize (code 402)",
                                                   "Run the Setup Wizard again, but press F4 when prompted."};
// Something other than an extension or an image comes first in the logo.
inline constexpr StartupErrorText kStartupError403{
    "The Setup Wizard cannot unpack a file (code 403)", "",
    "The logo TOBREK.GIF holds no image: it is not a picture the setup can show."};
// The logo's image brings its own palette.
inline constexpr StartupErrorText kStartupError404{
    "The Setup Wizard cannot unpack a file (code 404)", "",
    "The logo TOBREK.GIF has a palette of its own: not a picture the setup can show."};

// The cause line of code 401 for the package file `packagePath`.
std::string StartupError401Cause(std::string_view packagePath);

// Clears the text screen in the colours in force, prints the explanation, "ERROR: "
// with `errorText` and "SOLUTION: " with `solutionText` from the top line, and ends
// through CleanExit with status 1 (a failure). The text stays on the screen, and on
// the terminal once the program has ended.
// A `causeText` that is not empty follows as a tenth line.
[[noreturn]] void ShowStartupError(std::string_view errorText, std::string_view solutionText,
                                   std::string_view causeText = {});

}  // namespace kv
