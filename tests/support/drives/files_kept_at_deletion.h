#pragma once
// A DosFiles that passes everything on and keeps what a file held when the program
// deleted it, so that a test can still look at a work file that a run's clean exit
// removes (the package copied out, at a key script's end before the commit).
#include <map>
#include <optional>
#include <string>

#include "platform/ascii_case.h"
#include "support/drives/forwarding_dos_files.h"

namespace kv::test {

class FilesKeptAtDeletion final : public ForwardingDosFiles {
 public:
  explicit FilesKeptAtDeletion(DosFiles& inner) : ForwardingDosFiles(inner) {}

  void Delete(std::string_view path) override {
    std::string bytes;
    const FileHandle file = inner().Open(path, OpenMode::kBinary);
    bytes.resize(static_cast<std::size_t>(inner().Length(file)));
    bytes.resize(inner().ReadAt(file, 1, bytes.data(), bytes.size()));
    inner().Close(file);
    inner().Delete(path);
    deleted[AsciiUpper(path)] = std::move(bytes);
  }

  // The bytes of the file deleted last under `path` (any letter case), or nothing.
  std::optional<std::string> Held(std::string_view path) const {
    const auto found = deleted.find(AsciiUpper(path));
    if (found == deleted.end()) return std::nullopt;
    return found->second;
  }

 private:
  std::map<std::string, std::string> deleted;
};

}  // namespace kv::test
