#pragma once
// The base of DosFiles wrappers that act on one file only (a fault, a count): every
// call goes on to the inner files, and the handles open on that file are known.
#include <set>
#include <string>
#include <string_view>

#include "support/drives/forwarding_dos_files.h"

namespace kv::test {

class OneFileWrapper : public ForwardingDosFiles {
 public:
  // `path` is compared without regard to case, as DOS compares names.
  OneFileWrapper(DosFiles& inner, std::string_view path) : ForwardingDosFiles(inner), path_(Upper(path)) {}

  FileHandle Open(std::string_view path, OpenMode mode, int recordLength = 128) override {
    const FileHandle file = inner().Open(path, mode, recordLength);
    if (Upper(path) == path_) watched_.insert(file);
    return file;
  }
  FileHandle CreateNew(std::string_view path, OpenMode mode) override {
    const FileHandle file = inner().CreateNew(path, mode);
    if (Upper(path) == path_) watched_.insert(file);
    return file;
  }
  void Close(FileHandle file) override {
    watched_.erase(file);
    inner().Close(file);
  }

 protected:
  // True while `file` is a handle open on the file.
  bool Watched(FileHandle file) const { return watched_.count(file) != 0; }
  // The file's path in upper case, as the faults name it.
  const std::string& path() const { return path_; }

 private:
  static std::string Upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
  }

  std::string path_;
  std::set<FileHandle> watched_;
};

}  // namespace kv::test
