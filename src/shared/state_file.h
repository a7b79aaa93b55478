#pragma once
// The resume file (StateFile, "kvsetup.ins" in the work-drive root): eight CR LF
// lines that carry the wizard's answers across the restart of an upgrade.
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace kv {

// The six check boxes of lines 3 to 8, in file order, with the pages that hold them.
struct StateCheckBox {
  const char* page;
  const char* control;
};
inline constexpr std::array<StateCheckBox, 6> kStateCheckBoxes = {{
    {"Kvsetupo", "CHECK1"},
    {"Kvsetupo", "CHECK2"},
    {"Kvsetupo", "CHECK3"},
    {"kvsetupu", "CheckShowIssues"},
    {"kvsetupe", "OS1"},
    {"kvsetupe", "OS2"},
}};

inline constexpr int kStateFileLines = 8;
// Longer than any DOS path, so a longer line is not one the program wrote.
inline constexpr std::size_t kMaxStateLineLength = 260;

// The eight values of a StateFile.
struct SetupState {
  std::string targetDir;
  std::string currentDrive;
  std::array<std::int16_t, kStateCheckBoxes.size()> checks{};  // in kStateCheckBoxes order
};

// What is wrong with a StateFile that the program cannot resume from; the message
// names the file.
struct StateFileFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Writes the StateFile from TargetDir, CurrentDrive and the check boxes CHECK1 to
// CHECK3, CheckShowIssues, OS1 and OS2, replacing an earlier one. A write that fails
// half-way leaves no StateFile (a cut one would pass for answers) and throws DosError.
void SaveSetupState();

// A check-box value as a number line: a sign character (blank or minus), the digits
// and one trailing blank (" 1 ", "-1 ").
std::string StateNumberLine(std::int16_t value);

// Reads the StateFile and checks it whole before any value is used. Throws
// StateFileFault for a file that cannot be read, has fewer or more than eight lines,
// a line longer than kMaxStateLineLength, or a number line not in the written form.
// The file itself is left as it is.
SetupState ReadStateFile();

}  // namespace kv
