#pragma once
// A DosFiles that passes everything on to another one, except that writes to one
// file fail as a full drive does once a number of bytes has gone into it (or, asked
// for, its reads fail as a bad sector does).
#include <cstdint>
#include <map>
#include <string>

#include "platform/forwarding_dos_files.h"

namespace kv::test {

class FailingWrites final : public ForwardingDosFiles {
 public:
  // Writes to `path` (compared without regard to case) fail after `budget` bytes.
  enum class Fail { kWrites, kReads };
  FailingWrites(DosFiles& inner, std::string path, std::int64_t budget, Fail fail = Fail::kWrites)
      : ForwardingDosFiles(inner), inner_(inner), path_(Upper(path)), budget_(budget), fail_(fail) {}

  FileHandle Open(std::string_view path, OpenMode mode, int recordLength) override {
    const FileHandle file = inner_.Open(path, mode, recordLength);
    if (Upper(path) == path_) watched_[file] = true;
    return file;
  }
  void Close(FileHandle file) override {
    watched_.erase(file);
    inner_.Close(file);
  }
  std::int64_t Length(FileHandle file) override { return inner_.Length(file); }
  std::size_t ReadAt(FileHandle file, std::int64_t position, void* buffer, std::size_t size) override {
    if (watched_.count(file)) ++readsBySize[size];
    if (fail_ == Fail::kReads && watched_.count(file)) {
      budget_ -= static_cast<std::int64_t>(size);
      if (budget_ < 0) throw DosError(DosErrorCode::kReadFault, path_, "read fault");
    }
    return inner_.ReadAt(file, position, buffer, size);
  }
  void WriteAt(FileHandle file, std::int64_t position, const void* data, std::size_t size) override {
    if (fail_ == Fail::kWrites && watched_.count(file)) {
      budget_ -= static_cast<std::int64_t>(size);
      if (budget_ < 0) throw DosError(DosErrorCode::kDiskFull, path_, "disk full");
    }
    inner_.WriteAt(file, position, data, size);
  }

  // How many reads of each size the watched file has had.
  std::map<std::size_t, int> readsBySize;

 private:
  static std::string Upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
  }

  DosFiles& inner_;
  std::string path_;
  std::int64_t budget_;
  Fail fail_;
  std::map<FileHandle, bool> watched_;
};

}  // namespace kv::test
