#pragma once
// A DosFiles that passes everything on and keeps a record of what the program did to
// the disk: the files it opened (and how), created, deleted and renamed, and the
// directories it made, in order, so that a test can say exactly what was touched.
#include <string>
#include <vector>

#include "support/drives/forwarding_dos_files.h"

namespace kv::test {

class RecordingFiles final : public ForwardingDosFiles {
 public:
  explicit RecordingFiles(DosFiles& inner) : ForwardingDosFiles(inner) {}

  FileHandle Open(std::string_view path, OpenMode mode, int recordLength = 128) override {
    const bool existed = inner().Exists(path);
    const FileHandle file = inner().Open(path, mode, recordLength);
    opened.push_back(Entry(ModeName(mode), path));
    if (!existed) created.emplace_back(path);
    return file;
  }
  FileHandle CreateNew(std::string_view path, OpenMode mode) override {
    const FileHandle file = inner().CreateNew(path, mode);
    opened.push_back(Entry(ModeName(mode), path));
    created.emplace_back(path);
    return file;
  }
  void Delete(std::string_view path) override {
    inner().Delete(path);
    deleted.emplace_back(path);
  }
  void MakeDirectory(std::string_view path) override {
    inner().MakeDirectory(path);
    madeDirectories.emplace_back(path);
  }
  void Rename(std::string_view from, std::string_view to) override {
    inner().Rename(from, to);
    renamed.push_back(std::string(from) + " -> " + std::string(to));
  }

  // "output C:\KV\kv06.dat" and so on, DOS paths as the program spelled them.
  std::vector<std::string> opened;
  std::vector<std::string> created;
  std::vector<std::string> deleted;
  std::vector<std::string> renamed;
  std::vector<std::string> madeDirectories;

 private:
  static const char* ModeName(OpenMode mode) {
    switch (mode) {
      case OpenMode::kInput: return "input";
      case OpenMode::kOutput: return "output";
      case OpenMode::kAppend: return "append";
      case OpenMode::kBinary: return "binary";
      case OpenMode::kRandom: return "random";
    }
    return "?";
  }
  static std::string Entry(const char* mode, std::string_view path) { return std::string(mode) + " " + std::string(path); }
};

}  // namespace kv::test
