#pragma once
// Copying one stored file out of the package at PackagePath.
#include <array>
#include <string_view>

namespace kv {

// Lower-case fragments of the stored names that are never overwritten when present at
// the destination: files the sysop has most likely edited.
inline constexpr std::array<std::string_view, 5> KeepExistingWords = {"binkdwin", "binkdos2", "other56k",
                                                                      ".htm", "junk"};

// Copies the entry `entryName` (component digit and DOS name, any letter case; the
// first entry of that name wins) to `destinationDir` (ending in a backslash) followed
// by the stored name without its digit. An existing file there is replaced, unless its
// name holds one of KeepExistingWords: then it stays as it is. An entry missing from
// the package, or an unsafe package, ends the program with the release-file error.
// The destination directory must exist; a failing write removes the partial file and
// raises the DosError.
void ExtractPackageEntry(std::string_view entryName, std::string_view destinationDir);

}  // namespace kv
