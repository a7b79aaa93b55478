#pragma once
// A DosFiles that passes everything on, except that the text lines of one file fail:
// its reads as a bad sector does, or its writes, after a number of lines, as a full
// drive does. The other faults live in support/drives/failing_writes.h, which only
// watches byte reads and writes.
#include <set>
#include <string>

#include "platform/forwarding_dos_files.h"

namespace kv::test {

class FailingTextFiles final : public ForwardingDosFiles {
 public:
  enum class Fail { kReads, kWrites };
  // `path` is compared without regard to case; `linesBefore` lines go through first.
  FailingTextFiles(DosFiles& inner, std::string path, Fail fail, int linesBefore = 0)
      : ForwardingDosFiles(inner), path_(Upper(path)), fail_(fail), budget_(linesBefore) {}

  FileHandle Open(std::string_view path, OpenMode mode, int recordLength) override {
    const FileHandle file = inner().Open(path, mode, recordLength);
    if (Upper(path) == path_) watched_.insert(file);
    return file;
  }
  void Close(FileHandle file) override {
    watched_.erase(file);
    inner().Close(file);
  }
  bool ReadLine(FileHandle file, std::string* line) override {
    if (fail_ == Fail::kReads && watched_.count(file) && budget_-- <= 0) {
      throw DosError(DosErrorCode::kReadFault, path_, "read fault");
    }
    return inner().ReadLine(file, line);
  }
  void WriteText(FileHandle file, std::string_view text, bool endLine) override {
    if (fail_ == Fail::kWrites && watched_.count(file) && budget_-- <= 0) {
      throw DosError(DosErrorCode::kDiskFull, path_, "disk full");
    }
    inner().WriteText(file, text, endLine);
  }

 private:
  static std::string Upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
  }

  std::string path_;
  Fail fail_;
  int budget_;
  std::set<FileHandle> watched_;
};

}  // namespace kv::test
