#pragma once
// The barriers of a run: the one place that decides when what the run wrote is made
// durable, so that a power cut (which loses whatever the host had not yet written to
// the disk) leaves only states the next start can finish from.
//
// The files themselves are committed as they are written (INT 21h function 68h):
// the record and the StateFile, the package's copy, each temporary copy before it is
// renamed into place, the hand-off file. What this module commits are the folders:
// a name made, renamed or deleted in a folder keeps only once the folder is
// committed. The run notes each folder it changes names in; the barriers commit
// them, each once, at the moments named below, in this order:
//   1. MakeCommitDurable: before the first change the StateFile guards (a folder of
//      the preparation, the start of the migration tool), the record, the StateFile
//      and the work-drive root, with every folder noted so far;
//   2. (the temporaries: committed before their rename, their folders at 3);
//   3. MakeInstallationDurable: before the StateFile is deleted, every folder the
//      installation changed (the levels of a new directory, which are made after the
//      commit, the subdirectories) and the target directory, so that all installed
//      files and the hand-off file keep;
//   4. MakeFinishDurable: after the StateFile was deleted and before the mailer
//      starts, the work-drive root, so that a cut while the mailer runs does not
//      bring the StateFile back.
#include <string_view>

#include "shared/run_context.h"
#include "shared/target_dir.h"

namespace kv {

// The names in folder `folder` (a DOS path; "C:\KV" or "C:\") changed, or will.
void NoteNamesChangedIn(RunContext& run, std::string_view folder);
// The names in the folder of `path` ("C:\KV\KV.EXE": "C:\KV") changed.
void NoteNameChangedOf(RunContext& run, std::string_view path);

// Each barrier commits what `run` noted and forgets it.
void MakeCommitDurable(RunContext& run);
void MakeInstallationDurable(RunContext& run, const TargetDir& target);
void MakeFinishDurable(RunContext& run);

}  // namespace kv
