// KV_DRIVES: which host folder each DOS drive letter stands for.
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/ascii_case.h"
#include "platform/dos/dos_host.h"
#include "platform/host_files.h"

namespace kv {

namespace {

// Strips blanks and tabs only. The result is a view into `text`, so it lives no longer than the
// setting it was cut from.
std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Being [[noreturn]], it lets callers use a value right after its check, as `equals` is used once
// npos is ruled out.
[[noreturn]] void BadEntry(std::string_view entry, const std::string& problem) {
  throw std::invalid_argument("KV_DRIVES entry \"" + std::string(entry) + "\": " + problem);
}

// The absolute host folder, symbolic links resolved, so that the drive holding the
// current folder and the links leaving a drive can be told by comparing paths.
std::string CanonicalFolder(std::string_view entry, const std::string& dir, const std::string& hostCwd) {
  // A relative folder counts from `hostCwd`, which the caller passes in, not from the process's
  // own current folder.
  const std::string path = !dir.empty() && dir[0] == '/' ? dir : JoinHostPath(hostCwd, dir);
  // With a null buffer realpath allocates the result, so it is copied and freed before anything
  // below can throw.
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) BadEntry(entry, "folder " + path + " does not exist");
  const std::string canonical(resolved);
  std::free(resolved);
  // realpath also resolves plain files, so success alone does not prove a folder.
  if (!IsHostFolder(canonical)) BadEntry(entry, path + " is not a folder");
  return canonical;
}

}  // namespace

std::vector<DriveMapping> ParseDriveMap(std::string_view setting, const std::string& hostCwd) {
  std::vector<DriveMapping> drives;
  // A blank setting maps C: to the current folder, writable. A setting of ";" is not blank: it
  // passes here and fails at the end for want of a drive.
  if (Trim(setting).empty()) {
    DriveMapping drive;
    drive.letter = 'C';
    drive.hostDir = CanonicalFolder("C=" + hostCwd, hostCwd, hostCwd);
    drives.push_back(drive);
    return drives;
  }
  std::size_t start = 0;
  // `start` ends at size() + 1 after the last entry, which stops the loop. For "C=/a;" it first
  // equals size() and yields one empty entry, skipped below.
  while (start <= setting.size()) {
    std::size_t end = setting.find(';', start);
    if (end == std::string_view::npos) end = setting.size();
    const std::string_view entry = Trim(setting.substr(start, end - start));
    start = end + 1;
    if (entry.empty()) continue;  // "C=/a;" and ";;" are harmless

    // The first "=" splits the entry, so a folder name may hold "=" itself, but not ";".
    const std::size_t equals = entry.find('=');
    if (equals == std::string_view::npos) BadEntry(entry, "expected LETTER=FOLDER");
    const std::string_view letter = Trim(entry.substr(0, equals));
    const char first = letter.empty() ? '\0' : letter[0];
    if (letter.size() != 1 || !((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z'))) {
      BadEntry(entry, "the drive must be one letter from A to Z");
    }
    DriveMapping drive;
    // Upper case before the comparison, so "c=/a;C=/b" is caught as a duplicate.
    drive.letter = AsciiUpper(first);
    for (const DriveMapping& seen : drives) {
      if (seen.letter == drive.letter) BadEntry(entry, std::string("drive ") + drive.letter + ": is mapped twice");
    }
    std::string dir(Trim(entry.substr(equals + 1)));
    constexpr std::string_view kReadOnly = ":ro";
    // The mark counts only in lower case and at the very end. "C=:ro" leaves no folder and is
    // refused below.
    if (dir.size() >= kReadOnly.size() && dir.compare(dir.size() - kReadOnly.size(), kReadOnly.size(), kReadOnly) == 0) {
      drive.readOnly = true;
      // "C=/srv/c :ro": the blank before the mark is no part of the folder's name.
      dir = std::string(Trim(std::string_view(dir).substr(0, dir.size() - kReadOnly.size())));
    }
    if (dir.empty()) BadEntry(entry, "no folder given");
    drive.hostDir = CanonicalFolder(entry, dir, hostCwd);
    drives.push_back(drive);
  }
  if (drives.empty()) BadEntry(setting, "no drive given");
  return drives;
}

}  // namespace kv
