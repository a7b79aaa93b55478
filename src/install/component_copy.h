#pragma once
// The copy of the chosen components into the target directory, with the progress bar of the
// installing page, and then the finish.
#include <cstdint>
#include <string>

#include "install/installation_pages.h"
#include "shared/run_context.h"
#include "shared/setup_answers.h"
#include "shared/target_dir.h"

namespace kv {

// The bar characters one extracted file adds: 60 over the entries after the first
// (chosen or not), rounded to the nearest whole number and a half to the even one.
// A package of one entry (or none) has no entry to copy: its step is 0.
std::int16_t BarStepFor(int entryCount);

// One file's step of the bar: BarStep dark shades onto BarFill, and the bar redrawn
// with them while they fit its 60 characters; past that the frame keeps its last bar.
void AdvanceBar(std::string& BarFill, std::int16_t BarStep, InstallationPages& pages);

// Extracts into `target` every entry after the first whose component digit is that of
// a chosen component, one second's pause and one bar step each, fills the bar, marks
// the last two tasks, hides the installing page and finishes the setup.
[[noreturn]] void CopyComponents(RunContext& run, const SetupAnswers& answers, const TargetDir& target,
                                 InstallationPages& pages);

}  // namespace kv
