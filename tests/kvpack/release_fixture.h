#pragma once
// The least a release holds for kvpack to pass it: the entries the contract requires,
// with the sample release's logo, as stored files or as the files and lines of a
// manifest.
#include <filesystem>
#include <string>
#include <vector>

#include "support/packages/package_builder.h"
#include "support/host_files.h"

namespace kv::test {

inline const std::vector<int> kContractWarningNumbers = {1, 2, 3, 4, 7, 9, 11, 12, 13, 18, 19, 20, 21, 22};

inline std::string SampleLogo() { return ReadFile(KV_SOURCE_DIR "/release/files/TOBREK.GIF"); }

inline std::vector<StoredFile> ContractFiles() {
  std::vector<StoredFile> files = {{"0TOBREK.GIF", SampleLogo()}, {"0KVUPD.EXE", "migration tool"}};
  for (const int n : kContractWarningNumbers)
    files.push_back({"0KVSWERRS." + std::to_string(n), "WARNING: finding " + std::to_string(n) + "\r\n"});
  files.push_back({"1KV.EXE", "mailer"});
  return files;
}

// Writes each file below `dir` (entry i in a folder of its own, so that names shared
// by two components can both be there) and returns the manifest lines that name them.
inline std::string ManifestFor(const std::vector<StoredFile>& files, const std::filesystem::path& dir) {
  std::string lines;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::filesystem::path file = dir / std::to_string(i) / files[i].name.substr(1);
    WriteFile(file, files[i].bytes);
    lines += files[i].name.substr(0, 1) + " " + file.string() + "\n";
  }
  return lines;
}

}  // namespace kv::test
