/*
 * Gives wrappers a complete DosFiles in which each override hands its arguments to the wrapped
 * object and returns that object's result, so a derived class writes out just the calls it
 * changes. Handles come back from the wrapped object unchanged, which lets a wrapper recognise a
 * file by its handle and lets wrappers be stacked. An exception thrown below passes through
 * uncaught.
 */
#pragma once
// A DosFiles that passes every call on to another one: the base of wrappers that
// change or watch a few calls (fault injection, records of what was touched) and
// leave the rest as they are.
#include "platform/dos_files.h"

namespace kv {

// Calls the wrapped object makes on itself do not come back through the wrapper. A class that must
// see positioned, record and text writes therefore overrides WriteAt, WriteRecord and WriteText
// each, as SmallDrive does.
class ForwardingDosFiles : public DosFiles {
 public:
  explicit ForwardingDosFiles(DosFiles& inner) : inner_(inner) {}

  // The record length is handed on explicitly, since leaving it out would put the default in its
  // place: a caller's 64 must arrive as 64.
  FileHandle Open(std::string_view path, OpenMode mode, int recordLength = 128) override {
    return inner_.Open(path, mode, recordLength);
  }
  FileHandle CreateNew(std::string_view path, OpenMode mode) override { return inner_.CreateNew(path, mode); }
  void Commit(FileHandle file) override { inner_.Commit(file); }
  void CommitDirectory(std::string_view path) override { inner_.CommitDirectory(path); }
  void Close(FileHandle file) override { inner_.Close(file); }
  std::int64_t Length(FileHandle file) override { return inner_.Length(file); }
  std::size_t ReadAt(FileHandle file, std::int64_t position, void* buffer, std::size_t size) override {
    return inner_.ReadAt(file, position, buffer, size);
  }
  void WriteAt(FileHandle file, std::int64_t position, const void* data, std::size_t size) override {
    inner_.WriteAt(file, position, data, size);
  }
  std::size_t ReadRecord(FileHandle file, std::int64_t record, void* buffer) override {
    return inner_.ReadRecord(file, record, buffer);
  }
  void WriteRecord(FileHandle file, std::int64_t record, const void* data) override {
    inner_.WriteRecord(file, record, data);
  }
  bool ReadLine(FileHandle file, std::string* line) override { return inner_.ReadLine(file, line); }
  bool ReadLineUpTo(FileHandle file, std::string* line, std::size_t maxLength, bool* cut) override {
    return inner_.ReadLineUpTo(file, line, maxLength, cut);
  }
  void WriteText(FileHandle file, std::string_view text, bool endLine) override {
    inner_.WriteText(file, text, endLine);
  }
  void Delete(std::string_view path) override { inner_.Delete(path); }
  void MakeDirectory(std::string_view path) override { inner_.MakeDirectory(path); }
  void Rename(std::string_view from, std::string_view to) override { inner_.Rename(from, to); }
  std::vector<std::string> FindAll(std::string_view pattern) override { return inner_.FindAll(pattern); }
  bool Exists(std::string_view pattern) override { return inner_.Exists(pattern); }
  std::string CurrentDrive() override { return inner_.CurrentDrive(); }
  std::string CurrentDirectory() override { return inner_.CurrentDirectory(); }
  void ChangeDrive(std::string_view drive) override { inner_.ChangeDrive(drive); }
  void ChangeDirectory(std::string_view path) override { inner_.ChangeDirectory(path); }
  std::string HostPathOf(std::string_view path) override { return inner_.HostPathOf(path); }
  DiskFreeSpace GetDiskFreeSpace(std::string_view path) override { return inner_.GetDiskFreeSpace(path); }
  bool IsDirectory(std::string_view path) override { return inner_.IsDirectory(path); }
  void RequireWritableDirectory(std::string_view path) override { inner_.RequireWritableDirectory(path); }
  void LockDrive(std::string_view drive) override { inner_.LockDrive(drive); }
  void UnlockDrive(std::string_view drive) override { inner_.UnlockDrive(drive); }

 protected:
  // A derived override reaches the real operation through this; calling its own method of the same
  // name instead would recurse without end.
  DosFiles& inner() { return inner_; }

 private:
  // Held by reference and not owned, so the wrapped object must outlive the wrapper.
  DosFiles& inner_;
};

}  // namespace kv
