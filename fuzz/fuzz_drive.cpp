/*
 * Keeps one temporary host folder mapped as drive C: for the whole process. The constructor makes
 * the folder and its DOS file layer once; Fresh() clears the folder and installs that same layer
 * again for the next input. The host helpers work on the folder directly, past the DOS layer.
 */
#include "fuzz_drive.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "platform/dos/dos_host.h"
#include "platform/service_point.h"

namespace kv::fuzz {

namespace fs = std::filesystem;

FuzzDrive::FuzzDrive() {
  // mkdtemp writes the final name over the X's in place, so the pattern has to be a writable
  // string.
  std::string pattern = (fs::temp_directory_path() / "kv-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  root_ = pattern;
  files_ = MakeHostDosFiles({DriveMapping{'C', root_.string(), false}}, root_.string());
  // Removed when the fuzzer ends, however it ends.
  static const fs::path removeAtExit = root_;
  // std::atexit takes a plain function pointer, so the lambda captures nothing and reads the path
  // from a static.
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(removeAtExit, ignored);
  });
}

FuzzDrive& FuzzDrive::Fresh() {
  static FuzzDrive* drive = new FuzzDrive();
  for (const fs::directory_entry& entry : fs::directory_iterator(drive->root_)) fs::remove_all(entry.path());
  InstallServices(Services{drive->files_.get()});
  return *drive;
}

void FuzzDrive::WriteHostFile(const std::string& name, std::string_view bytes) const {
  std::ofstream(root_ / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string FuzzDrive::ReadHostFile(const fs::path& relative) const {
  std::ifstream in(root_ / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> FuzzDrive::Entries() const {
  std::vector<std::string> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root_)) {
    entries.push_back(fs::relative(entry.path(), root_).string());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

}  // namespace kv::fuzz
