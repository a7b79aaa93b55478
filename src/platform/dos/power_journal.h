#pragma once
// The power-loss model of the tests' cut (KV_CUT_MODE=power): what a host file system
// may lose when the power fails, and the undo of it at the cut.
//
// The model is strict: a file's bytes are on the disk only up to its length at its
// last commit (INT 21h function 68h); a name made, renamed or deleted in a folder only
// once that folder has been committed since. At the cut, every change the model has
// not made durable is undone: each file is cut back to its committed length (a file
// never committed to nothing), then the pending name changes are put back, the last
// first: a file made is removed, a folder made is removed with what it holds, a
// rename goes back, a deleted file comes back. A deleted file is kept aside, as a hard
// link, until its folder is committed, so that it can come back.
//
// Bytes written over bytes already on the disk cannot be taken back this way: such a
// write (an existing file emptied, or written in place below its committed length)
// ends the program with a message and status 2, so that the model never passes a run
// it cannot judge.
//
// The journal, a host file named by KV_CUT_JOURNAL, holds every change and commit, so
// that the programs started in our place (the migration tool, the setup again, the
// mailer) add to it and a cut in any of them undoes all that is pending. The files
// kept aside lie in the folder JOURNAL.kept beside it, which must be on the file
// system of the drives. Paths here are host paths, as the DOS files reach them.
#include <cstdint>
#include <string>
#include <string_view>

namespace kv::power_loss {

// Arms the model with the journal at host path `journal` (made when missing, read
// when programs before us wrote it). Throws std::invalid_argument naming
// KV_CUT_JOURNAL when it cannot be read or written.
void Arm(std::string_view journal);
void Disarm();
bool Armed();

// The DOS files tell each change once it reached the host.
void Created(const std::string& hostPath);
void MadeDirectory(const std::string& hostPath);
void Renamed(const std::string& from, const std::string& to);
// Right before the name `name` in folder descriptor `folder` (host path `hostPath`)
// is removed: keeps the file aside. Ends the program (status 2) when it cannot.
void KeepAside(int folder, const std::string& name, const std::string& hostPath);
void Committed(const std::string& hostPath, std::int64_t length);
void CommittedDirectory(const std::string& hostPath);

// An existing file of `length` bytes opened for writing; `emptied` when the open
// empties it. Ends the program (status 2) when that loses committed bytes.
void OpenedForWriting(const std::string& hostPath, const std::string& dosPath, std::int64_t length, bool emptied);
// A write at 0-based `offset` is about to reach the host: ends the program (status
// 2) when it lands below the file's committed length.
void Writing(const std::string& hostPath, const std::string& dosPath, std::int64_t offset);

// At the cut: undoes everything not durable by the model. Problems are said on
// standard error; the cut goes on.
void UndoWhatIsNotDurable();

}  // namespace kv::power_loss
