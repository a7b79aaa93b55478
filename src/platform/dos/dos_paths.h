#pragma once
// DOS path text and what it names, worked out without asking the host: the drive,
// the components from the drive's root, and whether the path names a folder. DOS
// applies "." and ".." to the text of a path before it looks at any directory, so
// all this needs is the drive's current directory.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_names.h"

namespace kv::dos {

inline constexpr int kDriveCount = 26;  // A: to Z:, numbered from 0

// "C:" for drive 2.
std::string DriveName(int drive);

// A path split at its drive: "X:" at its start (any case), or `currentDrive` when it
// names none; `rest` is what follows the drive.
struct DriveAndRest {
  int drive = 0;
  std::string_view rest;
};
// Throws DosError kInvalidDrive naming `path` when the letter is not A to Z.
DriveAndRest SplitDrive(std::string_view path, int currentDrive);

// The drive of a change of drive: "D" or "D:", any case. Throws DosError
// kInvalidDrive naming `drive` for anything else.
int ParseDriveSpec(std::string_view drive);

// A DOS path made absolute, "." and ".." applied.
struct DosPath {
  int drive = 0;
  std::vector<std::string> parts;  // CP437, from the root down, in the case given
  std::string text;                // "C:\KV\FILE.TXT", for messages
  bool namesFolder = false;        // empty, ends in a separator, "." or ".."
};

// `rest`, the path after its drive, on `drive`. A path that does not start with a
// separator goes on from `currentDirectory` (the drive's own, its components from the
// root). "\" and "/" both separate. Throws DosError kPathNotFound naming `given` for
// an empty component inside the path ("KV\\X") and for ".." above the root.
DosPath ResolvePath(std::string_view given, int drive, std::string_view rest,
                    const std::vector<std::string>& currentDirectory);

// "C:\" and `parts` joined by "\": how DOS shows a path.
std::string JoinPath(int drive, const std::vector<std::string>& parts);

// The fields of component `index` of `path`. A component that is not a plain 8.3
// name fails as DOS fails: a folder on the way is kPathNotFound, the last component
// kBadFileName, both naming the path.
NameFields ComponentFields(const DosPath& path, std::size_t index);

// The name a new entry gets on the host: the component in the case given, without
// the trailing dot DOS allows ("KV01." is "KV01").
std::string NewEntryName(std::string_view component);

}  // namespace kv::dos
