#pragma once
// A DOS drive C: on a temporary host folder for the fuzz targets that read files: made
// once a process, emptied for every input, its DOS services installed.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_files.h"

namespace kv::fuzz {

class FuzzDrive {
 public:
  // The drive for this process, empty.
  static FuzzDrive& Fresh();

  DosFiles& files() { return *files_; }
  const std::filesystem::path& root() const { return root_; }
  void WriteHostFile(const std::string& name, std::string_view bytes) const;
  std::string ReadHostFile(const std::filesystem::path& relative) const;
  // Every host entry below the root, as paths relative to it, sorted.
  std::vector<std::string> Entries() const;

 private:
  FuzzDrive();
  std::filesystem::path root_;
  std::unique_ptr<DosFiles> files_;
};

}  // namespace kv::fuzz
