#pragma once
// A power cut on purpose, for the tests of interrupted runs: the program ends at once
// after its Nth change to the disk, as if the power had failed, so that a test can
// stop a setup at every point where the disk holds something new and see what the
// next start makes of it.
//
// A change is one host operation of the DOS files that alters a drive, counted once
// it has reached the host: a create (a new file, or a file opened for output and so
// emptied), a write (buffered bytes or a text line reaching the host), a rename, a
// delete, a make-directory. The count runs on across the programs started in our
// place: a host program inherits what is left of it. What a DOS program does inside
// DOSBox is not seen, so not counted.
//
// Settings (read once at start, by the host services):
//   KV_CUT_AFTER=N      end with status kPowerCutStatus right after the Nth change
//                       (N from 1), through _exit: no clean-up, no buffered output, no
//                       terminal restore, nothing written after the change itself.
//   KV_CUT_AFTER=count  count only, never cut.
//   KV_CUT_LOG=FILE     with either: one line appended per change, before any cut,
//                       "OPERATION<TAB>DOS PATH" (OPERATION create, write, delete or
//                       mkdir) or "rename<TAB>FROM<TAB>TO"; and "start<TAB>PROGRAM"
//                       for each program started in our place, so that each change
//                       can be told to the program that made it. Commits (INT 21h
//                       function 68h, and a folder's) get lines of their own,
//                       "commit<TAB>DOS PATH" and "commitdir<TAB>DOS PATH": they
//                       change what a power cut keeps, not the disk, so they are no
//                       cut points.
//   KV_CUT_MODE=kill    (the default) the cut ends the process; the host keeps all
//                       that reached it, as its page cache does when a program dies.
//   KV_CUT_MODE=power   the cut first undoes what a power cut may lose: all that was
//                       not committed (platform/dos/power_journal.h), recorded in
//   KV_CUT_JOURNAL=FILE so that the programs started in our place add to it.
// Unset or empty, nothing is counted and nothing costs more than a test of a flag.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv {

// The exit status of a cut: a status no program of the release ends with.
inline constexpr int kPowerCutStatus = 9;

enum class DiskChange { kCreate, kWrite, kRename, kDelete, kMakeDirectory };

// Arms the cut from the values of KV_CUT_AFTER, KV_CUT_LOG, KV_CUT_MODE and
// KV_CUT_JOURNAL. Throws std::invalid_argument naming the setting for a value that is
// neither a whole number from 1 nor "count", for a KV_CUT_LOG or KV_CUT_MODE without
// KV_CUT_AFTER, a mode other than kill or power, power without KV_CUT_JOURNAL (or a
// journal without power), and a journal that cannot be used.
void ArmPowerCut(std::string_view cutAfter, std::string_view logPath, std::string_view mode = {},
                 std::string_view journal = {});

// Disarms it (for tests of the counting itself).
void DisarmPowerCut();

// Called by the DOS files right after a change reached the host; `secondPath` is a
// rename's new name. Logs the change and ends the program when it was the last one
// allowed.
void NoteDiskChange(DiskChange change, std::string_view dosPath, std::string_view secondPath = {});

// Called by the DOS files right after a file (`folder` false) or a folder was
// committed: logged, never a cut.
void NoteDiskCommit(bool folder, std::string_view dosPath);

// Called right before a program starts in our place: logs the start, and gives the
// setting the started program must inherit (KV_CUT_AFTER with what is left of the
// count), or nothing when the cut is not armed.
std::optional<std::pair<std::string, std::string>> PowerCutForStart(std::string_view dosProgram);

}  // namespace kv
