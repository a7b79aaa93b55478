/*
 * Builds a temporary root with one host folder for each drive letter and keeps the
 * letter-to-folder mappings that the rest works from. The DOS services are made from those
 * mappings on first use, while the host-side helpers go to the folders directly and so pass by the
 * DOS layer and its read-only flag. The destructor drops the services first and then removes the
 * tree.
 */
#include "support/drives/temp_drives.h"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

#include "support/host_files.h"

namespace kv::test {

namespace fs = std::filesystem;

TempDrives::TempDrives(std::string_view letters, std::string_view writeProtected) {
  std::string pattern = (fs::temp_directory_path() / "kv-drives-XXXXXX").string();
  // mkdtemp writes the name it chose over the X's, so the pattern must be a modifiable string, and
  // it becomes the root.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  root_ = pattern;
  for (const char letter : letters) {
    DriveMapping mapping;
    mapping.letter = letter;
    mapping.hostDir = (root_ / std::string(1, letter)).string();
    mapping.readOnly = writeProtected.find(letter) != std::string_view::npos;
    fs::create_directory(mapping.hostDir);
    mappings_.push_back(mapping);
  }
}

TempDrives::~TempDrives() {
  // Members are destroyed only after this body, so without the reset the services would outlive
  // their folders.
  files_.reset();
  // Tests may leave folders without write permission; give it back so all goes.
  std::error_code error;
  // The error_code forms keep a failure from throwing out of the destructor. A folder gets its
  // permissions back before the increment descends into it.
  for (auto it = fs::recursive_directory_iterator(root_, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    // Setting permissions follows links, so a link is skipped lest its target, perhaps outside the
    // root, be changed.
    if (it->is_directory(error) && !it->is_symlink(error)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
  }
  fs::remove_all(root_, error);
}

DosFiles& TempDrives::files() {
  // front() needs at least one drive letter.
  if (!files_) files_ = MakeHostDosFiles(mappings_, mappings_.front().hostDir);
  return *files_;
}

std::string TempDrives::Setting() const {
  std::string setting;
  for (const DriveMapping& mapping : mappings_) {
    if (!setting.empty()) setting += ';';
    setting += std::string(1, mapping.letter) + "=" + mapping.hostDir + (mapping.readOnly ? ":ro" : "");
  }
  return setting;
}

fs::path TempDrives::DriveDir(char letter) const {
  for (const DriveMapping& mapping : mappings_) {
    if (mapping.letter == letter) return mapping.hostDir;
  }
  throw std::invalid_argument(std::string("no test drive ") + letter);
}

// An absolute relativePath would replace the drive folder instead of being joined to it.
fs::path TempDrives::HostPath(char letter, const std::string& relativePath) const {
  return DriveDir(letter) / relativePath;
}

void TempDrives::WriteHostFile(char letter, const std::string& relativePath, std::string_view bytes) const {
  WriteFile(HostPath(letter, relativePath), bytes);
}

std::string TempDrives::ReadHostFile(char letter, const std::string& relativePath) const {
  const fs::path path = HostPath(letter, relativePath);
  std::error_code error;
  return fs::exists(path, error) ? ReadFile(path) : std::string();
}

bool TempDrives::HostExists(char letter, const std::string& relativePath) const {
  std::error_code error;
  // The status is of the entry itself, so a dangling link counts as existing, though ReadHostFile
  // gives an empty string for it.
  return fs::exists(fs::symlink_status(HostPath(letter, relativePath), error));
}

void TempDrives::MakeHostDir(char letter, const std::string& relativePath) const {
  fs::create_directories(HostPath(letter, relativePath));
}

}  // namespace kv::test
