#pragma once
// The installing page (Kvsetup5) as the installation run drives it: the task marks
// beside its six task lines, the progress frame and the status line under it.
#include <string>
#include <string_view>

namespace kv {

inline constexpr std::string_view kInstallingPage = "Kvsetup5";

// The inside of the progress bar, in characters.
inline constexpr int kBarWidth = 60;

// Sets the mark (a check mark and a blank) in the field `markField`, "C1" to "C6".
// A mark, once set, stays.
void SetTaskMark(std::string_view markField);

// Marks C1 and C2 and draws the empty progress frame; the status line is left alone.
void SetUpInstallingPage();

// The bar row: its two sides around `fill` and blanks up to kBarWidth.
std::string BarRow(std::string_view fill);

// Shows `text` in the status line under the frame.
void ShowStatus(std::string_view text);

}  // namespace kv
