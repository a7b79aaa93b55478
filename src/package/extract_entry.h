#pragma once
// Copying one stored file out of the run's package file.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "package/package_format.h"
#include "shared/run_context.h"

namespace kv {

// Lower-case fragments of the stored names that are never overwritten when present at
// the destination: files the sysop has most likely edited.
inline constexpr std::array<std::string_view, 5> KeepExistingWords = {"binkdwin", "binkdos2", "other56k",
                                                                      ".htm", "junk"};

// Copies the entry `entryName` (component digit and DOS name, any letter case; the
// first entry of that name wins) to `destinationDir` (ending in a backslash) followed
// by the stored name without its digit. An existing file there is replaced, unless its
// name holds one of KeepExistingWords: then it stays as it is. An entry missing from
// the package, or an unsafe package, is a PackageFault. The destination directory
// must exist.
//
// The new file is written beside the old one under a temporary name and put in its
// place only once it is complete, so a copy that fails (a full drive, a write error,
// an old file that is read-only) leaves the old file as it was and no temporary file,
// and raises a DosError that names the destination file and what went wrong. When
// the package has a checksum list, the bytes are checked as they are copied, before
// the new file takes the old one's place: a damaged entry is a PackageFault naming
// it, with the old file left as it was and no temporary file.
// The package is `run`'s, and the destination's folder is noted in it.
void ExtractPackageEntry(RunContext& run, std::string_view entryName, std::string_view destinationDir);

// True when an existing file of the stored name `storedName` stays as it is rather
// than being replaced (its name holds one of KeepExistingWords).
bool KeepsExistingFile(std::string_view storedName);

// Where ExtractPackageEntry writes a new copy before it takes the old file's place:
// in `destinationDir`, the first of KVNEW.$$$, KVNEW1.$$$, KVNEW2.$$$ ... that no
// stored file of `entries` is named, so that clearing a copy a cut-off run left
// behind never removes a file the package installed there.
std::string TemporaryCopyPath(std::string_view destinationDir, const std::vector<PackageEntry>& entries);

}  // namespace kv
