#pragma once
// A DosFiles that passes everything on to another one, except that writes to one
// file fail as a full drive does once a number of bytes has gone into it (or, asked
// for, its reads fail as a bad sector does).
#include <cstdint>
#include <map>
#include <string>

#include "support/drives/one_file_wrapper.h"

namespace kv::test {

class FailingWrites final : public OneFileWrapper {
 public:
  // Writes to `path` (compared without regard to case) fail after `budget` bytes.
  enum class Fail { kWrites, kReads };
  FailingWrites(DosFiles& inner, const std::string& path, std::int64_t budget, Fail fail = Fail::kWrites)
      : OneFileWrapper(inner, path), budget_(budget), fail_(fail) {}

  std::size_t ReadAt(FileHandle file, std::int64_t position, void* buffer, std::size_t size) override {
    if (Watched(file)) ++readsBySize[size];
    if (fail_ == Fail::kReads && Watched(file)) {
      budget_ -= static_cast<std::int64_t>(size);
      if (budget_ < 0) throw DosError(DosErrorCode::kReadFault, path(), "read fault");
    }
    return inner().ReadAt(file, position, buffer, size);
  }
  void WriteAt(FileHandle file, std::int64_t position, const void* data, std::size_t size) override {
    if (fail_ == Fail::kWrites && Watched(file)) {
      budget_ -= static_cast<std::int64_t>(size);
      if (budget_ < 0) throw DosError(DosErrorCode::kDiskFull, path(), "disk full");
    }
    inner().WriteAt(file, position, data, size);
  }

  // How many reads of each size the watched file has had.
  std::map<std::size_t, int> readsBySize;

 private:
  std::int64_t budget_;
  Fail fail_;
};

}  // namespace kv::test
