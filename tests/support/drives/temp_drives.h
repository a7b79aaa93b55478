#pragma once
// DOS drives in temporary host folders for tests: one folder a drive letter below a
// fresh temporary folder, removed with everything in it when the fixture goes, and
// the host DOS file services over them.
//
//   kv::test::TempDrives drives("CD", "D");   // C: current, D: write-protected
//   drives.WriteHostFile('C', "KV/KV.EXE", "MZ");
//   drives.files().FindAll("C:\\KV\\*.EXE");   // {"KV.EXE"}
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_host.h"
#include "platform/dos_files.h"

namespace kv::test {

class TempDrives {
 public:
  // A folder for each letter of `letters` (upper case); the first is the current
  // drive, at its root. Letters also in `writeProtected` are mapped with ":ro".
  explicit TempDrives(std::string_view letters = "C", std::string_view writeProtected = "");
  ~TempDrives();
  TempDrives(const TempDrives&) = delete;
  TempDrives& operator=(const TempDrives&) = delete;

  // The DOS file services over the drives, made once and kept.
  DosFiles& files();
  // The mapping as MakeHostDosFiles takes it, for building services of one's own.
  const std::vector<DriveMapping>& mappings() const { return mappings_; }
  // The same drives as a KV_DRIVES setting ("C=/tmp/kv-x/C;D=/tmp/kv-x/D:ro").
  std::string Setting() const;

  // The host folder behind a drive letter, and a host path below it ("KV/KV.EXE").
  std::filesystem::path DriveDir(char letter) const;
  std::filesystem::path HostPath(char letter, const std::string& relativePath) const;
  // Writes a host file below a drive, making folders as needed.
  void WriteHostFile(char letter, const std::string& relativePath, std::string_view bytes) const;
  // The bytes of a host file below a drive; empty when it is missing.
  std::string ReadHostFile(char letter, const std::string& relativePath) const;
  bool HostExists(char letter, const std::string& relativePath) const;
  void MakeHostDir(char letter, const std::string& relativePath) const;

 private:
  std::filesystem::path root_;
  std::vector<DriveMapping> mappings_;
  std::unique_ptr<DosFiles> files_;
};

}  // namespace kv::test
