#pragma once
// The DOS file services the program is written against. Paths are DOS paths in
// CP437 ("C:\KV\KV.EXE", "kvsetup.ins", "..\X"), resolved against the DOS current
// drive and directory. Every failing operation throws DosError naming the DOS path.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"

namespace kv {

using FileHandle = int;

// The longest string DOS BASIC holds: a line read from outside text is kept to this.
inline constexpr std::size_t kMaxStringLength = 32767;

enum class OpenMode {
  kInput,   // text, read; the file must exist
  kOutput,  // text, write; created empty (an existing file is truncated)
  kAppend,  // text, write at the end; created when missing
  kBinary,  // bytes, read and write at positions; created empty when missing
  kRandom,  // fixed-length records, read and write; created empty when missing
};

// What INT 21h function 36h answers about a drive. A file takes whole clusters: a
// one-byte file as much room as a file of BytesPerCluster() bytes.
struct DiskFreeSpace {
  std::int64_t sectorsPerCluster = 1;
  std::int64_t bytesPerSector = 512;
  std::int64_t freeClusters = 0;
  std::int64_t totalClusters = 0;
  std::int64_t BytesPerCluster() const { return sectorsPerCluster * bytesPerSector; }
  std::int64_t FreeBytes() const { return freeClusters * BytesPerCluster(); }
  // The clusters a file of `bytes` bytes takes (none for an empty file).
  std::int64_t ClustersFor(std::int64_t bytes) const {
    const std::int64_t cluster = BytesPerCluster();
    return bytes <= 0 ? 0 : (bytes + cluster - 1) / cluster;
  }
};

class DosFiles {
 public:
  virtual ~DosFiles() = default;

  // Opens `path`. kOutput, kAppend, kBinary and kRandom create a missing file (kOutput
  // also truncates); kInput of a missing file fails with kFileNotFound. Opening for
  // writing of a read-only file or on a write-protected drive fails with kAccessDenied
  // or kWriteProtected. Nothing is ever written through a link: kOutput and kAppend of
  // a symbolic link, or of a file the host holds under more than one name (a hard
  // link), fail with kAccessDenied, and kBinary or kRandom open such a file for
  // reading only. `recordLength` is used by kRandom only.
  virtual FileHandle Open(std::string_view path, OpenMode mode, int recordLength = 128) = 0;
  // INT 21h function 5Bh, Create New: makes `path` a new, empty file, open for `mode`
  // (kOutput or kBinary). Fails with kFileExists when anything holds the name (a file
  // in any letter case, a link, a directory), even one that appeared since the caller
  // looked: an existing file is never opened in its place.
  virtual FileHandle CreateNew(std::string_view path, OpenMode mode) = 0;
  // Makes `path` anew for writing (kOutput or kBinary): whatever holds the name goes
  // first (an old copy, a symbolic link, a hard link to a file elsewhere: the name is
  // deleted, never what it leads to), then Create New makes a file of our own. A name
  // that reappears in between makes the create fail with kFileExists. This is Delete
  // then CreateNew, a missing name or folder no error of the delete; a layer may do it
  // with one look-up of the name.
  virtual FileHandle CreateAnew(std::string_view path, OpenMode mode) {
    try {
      Delete(path);
    } catch (const DosError& error) {
      // Nothing there, or no folder for it (which the create then names).
      if (error.code() != DosErrorCode::kFileNotFound && error.code() != DosErrorCode::kPathNotFound) throw;
    }
    return CreateNew(path, mode);
  }
  // INT 21h function 68h, Commit File: everything written through `file` is on the
  // disk when this returns (its length too), so that a power cut keeps it.
  virtual void Commit(FileHandle file) = 0;
  // The names in directory `path` (made, deleted or renamed in it) are on the disk
  // when this returns. DOS writes a directory's sectors as it changes them; a host
  // file system keeps them in memory until asked, so the program asks.
  virtual void CommitDirectory(std::string_view path) = 0;
  virtual void Close(FileHandle file) = 0;
  // Length of an open file in bytes.
  virtual std::int64_t Length(FileHandle file) = 0;

  // Reads up to `size` bytes from 1-based `position`; returns how many were read,
  // fewer at the end of the file (the rest of `buffer` is zeroed, as a DOS GET leaves it).
  virtual std::size_t ReadAt(FileHandle file, std::int64_t position, void* buffer, std::size_t size) = 0;
  // Writes `size` bytes at 1-based `position`, extending the file as needed. A full
  // drive fails with kDiskFull.
  virtual void WriteAt(FileHandle file, std::int64_t position, const void* data, std::size_t size) = 0;
  // Fixed records of a kRandom file, numbered from 1.
  virtual std::size_t ReadRecord(FileHandle file, std::int64_t record, void* buffer) = 0;
  virtual void WriteRecord(FileHandle file, std::int64_t record, const void* data) = 0;

  // Text files: the next line without its CR LF (a lone LF or a lone CR also ends a
  // line; a Ctrl-Z ends the file); false at the end of the file.
  virtual bool ReadLine(FileHandle file, std::string* line) = 0;
  // The same, keeping at most `maxLength` characters of the line: the rest of a
  // longer line is read past without being held, so that a file of one huge line
  // costs no memory. `*cut` (when given) says whether the line was longer.
  virtual bool ReadLineUpTo(FileHandle file, std::string* line, std::size_t maxLength, bool* cut) = 0;
  // Writes `text` at the end of a kOutput or kAppend file; `endLine` adds CR LF.
  virtual void WriteText(FileHandle file, std::string_view text, bool endLine) = 0;

  // Deletes a normal file; a missing file fails with kFileNotFound, a read-only one
  // with kAccessDenied. Where the host holds the name more than once in other letter
  // cases (KV.EXE and kv.exe), all of them go, so that the name is free afterwards as
  // DOS promises (a replace deletes, then renames into the name); when one of them is
  // no normal file or is read-only, nothing goes and the call fails with kAccessDenied.
  // A symbolic link at the name is deleted itself, wherever it leads (never followed);
  // a directory, a pipe or a device at the name fails with kAccessDenied saying which.
  virtual void Delete(std::string_view path) = 0;
  virtual void MakeDirectory(std::string_view path) = 0;
  // Renames a normal file within its drive (the directory may differ). As on DOS, an
  // existing target name fails with kAccessDenied (delete it first), another drive
  // with kNotSameDevice, a missing source with kFileNotFound. Read-only files may be
  // renamed; a write-protected drive refuses.
  virtual void Rename(std::string_view from, std::string_view to) = 0;

  // The names (without directory) of the normal files that match `pattern` (a DOS
  // path whose last component may hold * and ?), in the order DOS find-first and
  // find-next return them. Directories, hidden and system files are never found.
  // A missing directory or an unmapped drive is no match: this never throws.
  virtual std::vector<std::string> FindAll(std::string_view pattern) = 0;
  // True when FindAll(pattern) would find at least one file.
  virtual bool Exists(std::string_view pattern) = 0;

  // "C:" and "C:\KV" (the directory without a trailing backslash, "C:\" at the root).
  virtual std::string CurrentDrive() = 0;
  virtual std::string CurrentDirectory() = 0;
  // "D:" or "D"; an unmapped drive fails with kInvalidDrive.
  virtual void ChangeDrive(std::string_view drive) = 0;
  // CHDIR: a path on any drive; changes that drive's current directory.
  virtual void ChangeDirectory(std::string_view path) = 0;

  // The host path of an existing DOS file or directory (for starting programs and
  // for tools); fails like Open for input when there is none.
  virtual std::string HostPathOf(std::string_view path) = 0;

  // INT 21h function 36h for the drive of `path` ("D:", "D:\KV", or no drive for the
  // current one): its allocation unit and how many of them are free for an ordinary
  // user there (none on a write-protected drive). The counts are not cut to DOS's
  // 16 bits, so a drive of any size answers truly. An unmapped drive fails with
  // kInvalidDrive.
  virtual DiskFreeSpace GetDiskFreeSpace(std::string_view path) = 0;
  // The free bytes the same call gives.
  std::int64_t FreeSpace(std::string_view path) { return GetDiskFreeSpace(path).FreeBytes(); }
  // True when `path` names an existing directory (a drive's root included). A file,
  // a device, a missing path or an unmapped drive is false: this never throws.
  virtual bool IsDirectory(std::string_view path) = 0;
  // Returns when files can be created in the existing directory `path`; otherwise
  // throws DosError naming it, with why in reason(): kPathNotFound when it is no
  // directory, kWriteProtected on a write-protected drive, kAccessDenied when the
  // host refuses (the folder's owner or mode, a read-only mount).
  virtual void RequireWritableDirectory(std::string_view path) = 0;

  // Locks drive `drive` ("C:" or "C") for this program: as SHARE refuses a locked
  // region (INT 21h function 5Ch), another program that asks while it is held fails
  // with kLockViolation, naming the drive. Asking again for a drive held succeeds. The
  // lock lasts until UnlockDrive or the end of the program however it ends, and passes
  // to a program started in our place. An unmapped drive fails with kInvalidDrive.
  virtual void LockDrive(std::string_view drive) = 0;
  virtual void UnlockDrive(std::string_view drive) = 0;
};

}  // namespace kv
