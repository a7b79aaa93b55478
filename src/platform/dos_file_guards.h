#pragma once
// Scope guards over the DOS file services, so that no error path leaves a file open
// or a half-written output behind.
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "platform/dos_files.h"

namespace kv {

// Deletes `path` when a normal file of that name exists: every deletion of the
// program is preceded by its existence test, so a missing file is no error.
inline void DeleteIfPresent(DosFiles& files, std::string_view path) {
  if (files.Exists(path)) files.Delete(path);
}

// Makes `path` anew for writing (DosFiles::CreateAnew), so that nothing another
// program put there is ever written. Every file the program writes for its own work
// is made this way.
inline FileHandle CreateAnew(DosFiles& files, std::string_view path, OpenMode mode) {
  return files.CreateAnew(path, mode);
}

// The folder that holds the name of `path`, as CommitDirectory takes it:
// "C:\KV\KV.EXE" is "C:\KV", "C:\KV.EXE" is "C:\", "\KV.EXE" is "\", and a name
// without a folder ("KV.EXE", "C:KV.EXE") lies in the current directory (".", "C:.").
inline std::string FolderOfPath(std::string_view path) {
  const std::size_t slash = path.rfind('\\');
  const bool drive = path.size() >= 2 && path[1] == ':';
  if (slash == std::string_view::npos) return drive ? std::string(path.substr(0, 2)) + "." : ".";
  const bool root = slash == (drive ? 2u : 0u);
  return std::string(path.substr(0, root ? slash + 1 : slash));
}

// Commits the folder that holds `path`'s name, so that a made, renamed or deleted
// name keeps through a power cut.
inline void CommitFolderOf(DosFiles& files, std::string_view path) { files.CommitDirectory(FolderOfPath(path)); }

// Chooses the OpenDosFile constructor that makes its file anew (CreateAnew).
struct MadeAnew {};
inline constexpr MadeAnew kMadeAnew{};

// An open DOS file, closed when the guard goes. A failing close is reported when the
// scope ends normally (the data may not have reached the disk); while an error is
// already on its way out, the first error is the one that counts.
class OpenDosFile {
 public:
  OpenDosFile(DosFiles& files, std::string_view path, OpenMode mode, int recordLength = 128)
      : files_(files), handle_(files.Open(path, mode, recordLength)) {}
  OpenDosFile(DosFiles& files, std::string_view path, OpenMode mode, MadeAnew)
      : files_(files), handle_(CreateAnew(files, path, mode)) {}
  // Takes over `handle`, open on `files`.
  OpenDosFile(DosFiles& files, FileHandle handle) : files_(files), handle_(handle) {}
  ~OpenDosFile() noexcept(false) {
    if (handle_ < 0) return;
    if (std::uncaught_exceptions() > exceptions_) {
      try {
        files_.Close(handle_);
      } catch (const DosError&) {
      }
    } else {
      files_.Close(handle_);
    }
  }
  OpenDosFile(const OpenDosFile&) = delete;
  OpenDosFile& operator=(const OpenDosFile&) = delete;

  FileHandle get() const { return handle_; }
  // Commits what was written (INT 21h function 68h), so that a power cut keeps it.
  void Commit() { files_.Commit(handle_); }
  // Closes now, reporting a failing close.
  void Close() {
    const FileHandle handle = std::exchange(handle_, -1);
    if (handle >= 0) files_.Close(handle);
  }

 private:
  DosFiles& files_;
  FileHandle handle_;
  int exceptions_ = std::uncaught_exceptions();
};

// An output file that is deleted again unless Keep() was called: a copy that fails
// half-way leaves nothing that could pass for a complete file. Declare it before the
// OpenDosFile of the same file, so that the file is closed before it is deleted.
class PendingOutput {
 public:
  PendingOutput(DosFiles& files, std::string path) : files_(files), path_(std::move(path)) {}
  ~PendingOutput() {
    if (kept_) return;
    try {
      DeleteIfPresent(files_, path_);
    } catch (const DosError&) {
    }
  }
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;

  void Keep() { kept_ = true; }
  const std::string& path() const { return path_; }

 private:
  DosFiles& files_;
  std::string path_;
  bool kept_ = false;
};

}  // namespace kv
