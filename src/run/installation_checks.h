#pragma once
// The examination of an installation of the mailer that exists in the target
// directory: its release series from the parameter file, then 33 tests for files
// known to cause trouble after an upgrade. Each finding appends a warning text from
// the package to the warnings list.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "install/installation_pages.h"
#include "shared/run_context.h"
#include "shared/setup_answers.h"
#include "shared/target_dir.h"

namespace kv {

// What one run of the checks found; nothing of it outlives the run.
struct CheckRun {
  std::int16_t LastWarning = 0;   // the number of the last warning appended, 0 for none
  std::int16_t VersionClass = 0;  // 0 none, 1 the 2.0 to 2.5 series, 2 the 1.x series
  std::string PrmLine6Dir;        // the sixth line of the parameter file, ending in "\"
  // The installation has no parameter file: its settings cannot be migrated, and the
  // main program files count as not chosen for the rest of the run.
  bool noParameterFile = false;
};

// One file test: a pattern relative to the target directory (to PrmLine6Dir for the
// Areafix control files) and the warning a match appends.
struct FileTest {
  std::string_view pattern;
  std::int16_t warning;
  bool underPrmLine6Dir = false;
};

inline constexpr std::array<FileTest, 33> kFileTests = {{
    {"WSLOADER.EXE", 1}, {"NTWSOCK.DLL", 2},  {"WSOCKSQB.VXD", 3},  {"COMM.CFG", 4},
    {"AFIXCTRL\\S-*.*", 7, true},               {"RURIDE.NLG", 9},   {"0*.MSG", 18},
    {"1*.MSG", 18},      {"2*.MSG", 18},      {"3*.MSG", 18},       {"4*.MSG", 18},
    {"5*.MSG", 18},      {"6*.MSG", 18},      {"7*.MSG", 18},       {"8*.MSG", 18},
    {"9*.MSG", 18},      {"NEWS*.MSG", 18},   {"MAIL*.MSG", 18},    {"STSMAIL.MSG", 18},
    {"REPLIES", 18},     {"SAVE-*.1*", 19},   {"SAVE-*.2*", 19},    {"SAVE-*.3*", 19},
    {"SAVE-*.4*", 19},   {"SAVE-*.5*", 19},   {"SAVE-*.6*", 19},    {"SAVE-*.7*", 19},
    {"SAVE-*.8*", 19},   {"SAVE-*.9*", 19},   {"*.KEE", 20},        {"*.KEY", 20},
    {"RURIDE.BSY", 21},  {"RURIDE.DRF", 22},
}};

// The release series a first line of the parameter file names: 2 when it holds
// "1.", 1 when it holds any of "2.0" to "2.5" (which wins over "1."), else 0.
std::int16_t VersionClassOf(std::string_view firstLine);

// Appends warning n to the list: every line of its text from the package (copied to
// the work-drive root for the reading and deleted again), then "(#n)" and an empty
// item. Sets run.LastWarning to n first. The text comes out of `context`'s package.
void AddWarning(RunContext& context, std::int16_t n, CheckRun& run, InstallationPages& pages);

// The release test and the 33 file tests, when the main program files are chosen and
// the target directory holds KV.EXE; otherwise nothing. A missing parameter file
// appends warning 11 and is reported in the result (noParameterFile).
CheckRun CheckExistingInstallation(RunContext& context, const SetupAnswers& answers, const TargetDir& target,
                                   InstallationPages& pages);

}  // namespace kv
