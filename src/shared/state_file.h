#pragma once
// The resume file (StateFile, "kvsetup.ins" in the work-drive root): eight CR LF
// lines that carry the wizard's answers across the restart of an upgrade.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <optional>
#include <string>

#include "shared/run_context.h"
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
void SaveSetupState(RunContext& run, const SetupState& state);

// What a run decided when it was committed, from the target directory as it was
// then: whether the eight subdirectories are to be made (a new installation) and
// whether the old release's stale files are to be removed (the main program chosen
// over an installed KV.EXE). A resumed run follows it, never the directory as it
// finds it, which the run it resumes may have changed half-way. With them, the digest
// of the package the run checked at its start (PackageFile::digest), so that the resumed run
// installs from that package or from none.
struct RunDecisions {
  bool prepareDirectory = false;
  bool removeStaleFiles = false;
  std::optional<std::uint64_t> packageDigest;
  // What goes on into the second run of an upgrade, which the migration tool starts
  // with an empty command tail: whether the run is unattended (no box waits) and its
  // finish starts the mailer, and the log to go on appending to ("" for none). Nothing
  // for a person's run without a log.
  struct SecondRun {
    bool unattended = false;
    bool startMailer = false;
    std::string logFile;
    friend bool operator==(const SecondRun&, const SecondRun&) = default;
  };
  std::optional<SecondRun> secondRun;
  friend bool operator==(const RunDecisions&, const RunDecisions&) = default;
};

// Commits the run: what `run` writes before every commit (RunContext::beforeCommit),
// the decision record, then the StateFile (whose presence makes the next start
// resume), each replacing an earlier one and removed again when its write fails
// (DosError).
void CommitInstallation(RunContext& run, const SetupState& state, const RunDecisions& decisions);

// The decision record beside the StateFile: two number lines of 0 or 1, read as
// the StateFile's are (blanks around a number and empty lines after the last
// passed over), then the package digest as 16 hexadecimal digits when the run had
// one; a record of the two lines alone (an earlier setup's, or a run without a
// digest) has none. The record of an unattended run, or of a person's run that keeps
// a log, goes on: line 3 the digest or "-" for none, line 4 a number line of 0 for a
// person's run, 1 for an unattended one (3 when its finish starts the mailer), and
// line 5, when the run keeps a log, the log's DOS path. Records of two and three
// lines read as they always did. Nothing when there is none or it is not one this program wrote
// (cut short, damaged, unreadable): a resumed run then decides as the directory is,
// as for a StateFile of an earlier setup, and holds the package to the stamp alone.
std::optional<RunDecisions> ReadRunDecisions(const RunContext& run);

// Deletes the StateFile's record and then the StateFile, each when it exists: the
// StateFile last, so that a cut between them still resumes.
void DeleteStateFiles(const RunContext& run);

// A check-box value as a number line: a sign character (blank or minus), the digits
// and one trailing blank (" 1 ", "-1 ").
std::string StateNumberLine(std::int16_t value);

// Reads the StateFile and checks its text whole before any value is used. Throws
// StateFileFault for a file that cannot be read, has fewer than eight lines or a
// ninth that is not empty (empty lines after the eighth are passed over), a line
// longer than kMaxStateLineLength, a first line that is no directory the directory
// page could have confirmed (empty, not ending in a backslash, or refused by
// ResolveInstallDir: a name DOS cannot take, a device name at any level, too deep),
// or a number line that, without the blanks around it, is not an optional minus and
// the digits of a 16-bit value. The directory comes back resolved as DOS resolves it.
// A value counts as the controls count it: a component and "show issues" at 1, an
// environment at anything but 0. The file itself is left as it is.
SetupState ReadStateFile(const RunContext& run);

}  // namespace kv
