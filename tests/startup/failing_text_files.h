#pragma once
// A DosFiles that passes everything on, except that the text lines of one file fail:
// its reads as a bad sector does, or its writes, after a number of lines, as a full
// drive does. The other faults live in support/drives/failing_writes.h, which only
// watches byte reads and writes.
#include <string>

#include "support/drives/one_file_wrapper.h"

namespace kv::test {

class FailingTextFiles final : public OneFileWrapper {
 public:
  enum class Fail { kReads, kWrites };
  // `path` is compared without regard to case; `linesBefore` lines go through first.
  FailingTextFiles(DosFiles& inner, const std::string& path, Fail fail, int linesBefore = 0)
      : OneFileWrapper(inner, path), fail_(fail), budget_(linesBefore) {}

  bool ReadLine(FileHandle file, std::string* line) override {
    if (fail_ == Fail::kReads && Watched(file) && budget_-- <= 0) {
      throw DosError(DosErrorCode::kReadFault, path(), "read fault");
    }
    return inner().ReadLine(file, line);
  }
  void WriteText(FileHandle file, std::string_view text, bool endLine) override {
    if (fail_ == Fail::kWrites && Watched(file) && budget_-- <= 0) {
      throw DosError(DosErrorCode::kDiskFull, path(), "disk full");
    }
    inner().WriteText(file, text, endLine);
  }

 private:
  Fail fail_;
  int budget_;
};

}  // namespace kv::test
