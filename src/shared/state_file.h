#pragma once
// The resume file (StateFile, "kvsetup.ins" in the work-drive root): eight CR LF
// lines that carry the wizard's answers across the restart of an upgrade.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "shared/setup_answers.h"
#include "shared/target_dir.h"

namespace kv {

inline constexpr int kStateFileLines = 8;
// Longer than any DOS path, so a longer line is not one the program wrote.
inline constexpr std::size_t kMaxStateLineLength = 260;

// What a StateFile holds: line 1 the target directory, line 2 the DOS current drive
// when the directory page was confirmed (only kept for the migration tool), lines 3
// to 8 the answers as check-box values: the three components, "show issues", and
// the two environments.
struct SetupState {
  TargetDir targetDir;
  std::string currentDrive;
  SetupAnswers answers;
};

// What is wrong with a StateFile that the program cannot resume from; the message
// names the file.
struct StateFileFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Writes the StateFile, replacing an earlier one. A write that fails half-way leaves
// no StateFile (a cut one would pass for answers) and throws DosError.
void SaveSetupState(const SetupState& state);

// A check-box value as a number line: a sign character (blank or minus), the digits
// and one trailing blank (" 1 ", "-1 ").
std::string StateNumberLine(std::int16_t value);

// Reads the StateFile and checks it whole before any value is used. Throws
// StateFileFault for a file that cannot be read, has fewer or more than eight lines,
// a line longer than kMaxStateLineLength, or a number line not in the written form.
// A value counts as the controls count it: a component and "show issues" at 1, an
// environment at anything but 0. The file itself is left as it is.
SetupState ReadStateFile();

}  // namespace kv
