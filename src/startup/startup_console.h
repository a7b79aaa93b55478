#pragma once
// The steps of the start-up before the package is copied out.
#include <string_view>

namespace kv {

// Row 23 of the start-up console until the announcement replaces it.
inline constexpr std::string_view kLoadingText = "Loading; please wait...";

// The console of the start-up: the loading text on row 23 and the blue status line
// on row 25, on a cleared 80 x 25 colour screen.
void DrawStartupConsole();

// Ten one-second steps on the status line; F4 ends the countdown at once and returns
// true (no logo then). Other keys are dropped.
bool RunF4Countdown();

}  // namespace kv
