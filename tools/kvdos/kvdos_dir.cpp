// kvdos dir PATTERN: what a DOS find sees through the drive map.
#include <cctype>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "kvdos_commands.h"
#include "platform/console/screen_calls.h"
#include "platform/cp437.h"
#include "platform/dos_error.h"
#include "platform/dos_files.h"

namespace kvdos {

namespace {

// The folder a find of `pattern` looks in: up to its last separator, else its drive,
// else the current directory ("").
std::string FolderOf(const std::string& pattern) {
  const std::size_t separator = pattern.find_last_of("\\/");
  if (separator != std::string::npos) return pattern.substr(0, separator + 1);
  if (pattern.size() >= 2 && pattern[1] == ':') return pattern.substr(0, 2);
  return "";
}

// A find never fails, so an empty one may hide a mistake in the path. Throws, naming
// the drive or folder, when the folder of the find cannot be reached.
void RequireFolder(const std::string& folder, bool cp437) {
  auto shown = [cp437](const std::string& text) { return cp437 ? kv::Cp437ToUtf8(text) : text; };
  std::string hostPath;
  try {
    hostPath = kv::Sys().files->HostPathOf(folder);
  } catch (const kv::DosError& error) {
    switch (error.code()) {
      case kv::DosErrorCode::kDriveNotReady:
        // Only a letter A to Z gets this far, so the folder starts with its drive.
        throw std::runtime_error(std::string("kvdos: drive ") +
                                 static_cast<char>(std::toupper(static_cast<unsigned char>(folder[0]))) +
                                 ": is not mapped (KV_DRIVES)");
      case kv::DosErrorCode::kFileNotFound:
      case kv::DosErrorCode::kPathNotFound:
        throw std::runtime_error("kvdos: folder " + shown(error.path()) + " does not exist");
      default:
        throw std::runtime_error("kvdos: " + shown(error.what()));
    }
  }
  std::error_code ignored;
  if (!std::filesystem::is_directory(hostPath, ignored)) {
    // Only a folder ending in a separator can name something else.
    throw std::runtime_error("kvdos: " + shown(folder.substr(0, folder.size() - 1)) + " is not a folder");
  }
}

}  // namespace

void ListDirectory(const std::string& pattern) {
  // The pattern comes from the host command line in UTF-8; DOS names are CP437.
  const std::optional<std::string> cp437 = kv::Utf8ToCp437(pattern);
  const std::string dosPattern = cp437 ? *cp437 : pattern;
  const std::vector<std::string> names = kv::Sys().files->FindAll(dosPattern);
  for (const std::string& name : names) kv::PrintText(name, true);
  if (!names.empty()) return;
  RequireFolder(FolderOf(dosPattern), cp437.has_value());
  kv::EndProgram(1);
}

}  // namespace kvdos
