// DOS path parsing on any text and any current directory: a path either fails with a
// DOS error or resolves to components from the root with no ".", ".." or empty one
// and no separator, which shown and parsed again give the same path.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_paths.h"
#include "platform/dos_error.h"

namespace {

bool Plain(const std::string& part) {
  return !part.empty() && part != "." && part != ".." && part.find('\\') == std::string::npos &&
         part.find('/') == std::string::npos;
}

}  // namespace

// The input: the current drive (a byte), the current directory's components (split
// at '\0', up to the first "\0\0"), then the path.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int currentDrive = data[0] % kv::dos::kDriveCount;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string> currentDirectory;
  const std::size_t end = rest.find(std::string_view("\0\0", 2));
  if (end != std::string_view::npos) {
    std::string_view dirs = rest.substr(0, end);
    rest.remove_prefix(end + 2);
    while (!dirs.empty()) {
      const std::size_t cut = std::min(dirs.find('\0'), dirs.size());
      const std::string part(dirs.substr(0, cut));
      // A current directory is made of names the drive holds.
      if (!Plain(part)) return 0;
      currentDirectory.push_back(part);
      dirs.remove_prefix(std::min(cut + 1, dirs.size()));
    }
  }
  const std::string_view path = rest;

  try {
    kv::dos::ParseDriveSpec(path);
  } catch (const kv::DosError&) {
  }

  kv::dos::DosPath resolved;
  try {
    const kv::dos::DriveAndRest split = kv::dos::SplitDrive(path, currentDrive);
    if (split.drive < 0 || split.drive >= kv::dos::kDriveCount) std::abort();
    resolved = kv::dos::ResolvePath(path, split.drive, split.rest, currentDirectory);
  } catch (const kv::DosError&) {
    return 0;
  }
  for (std::size_t i = 0; i < resolved.parts.size(); ++i) {
    if (!Plain(resolved.parts[i])) std::abort();
    try {
      kv::dos::ComponentFields(resolved, i);
    } catch (const kv::DosError&) {
    }
    const std::string name = kv::dos::NewEntryName(resolved.parts[i]);
    if (name.empty() || name.size() > resolved.parts[i].size()) std::abort();
  }

  // Shown as DOS shows it and parsed from the root again: the same path.
  const std::string shown = kv::dos::JoinPath(resolved.drive, resolved.parts);
  try {
    const kv::dos::DriveAndRest split = kv::dos::SplitDrive(shown, currentDrive);
    const kv::dos::DosPath again = kv::dos::ResolvePath(shown, split.drive, split.rest, {});
    if (again.drive != resolved.drive || again.parts != resolved.parts) std::abort();
  } catch (const kv::DosError&) {
    std::abort();
  }
  return 0;
}
