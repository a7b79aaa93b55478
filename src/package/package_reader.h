#pragma once
// Reading the header of the run's package file (shared/run_context.h). Every reader
// calls this afresh; what is kept between calls is its digest, which every fresh read
// is held against, and a memo of the check of the header that gave it, so that a read
// whose bytes give that digest again (and whose file is as long) is not decoded and
// checked again.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "package/package_format.h"
#include "platform/dos_files.h"
#include "shared/run_context.h"

namespace kv {

// The header as stored in the first 3142 bytes of the package file, read as one
// record of a file opened for record access. Nothing in it is tested; a file shorter
// than the header reads as zero bytes past its end.
PackageHeader ReadPackageHeader(const PackageFile& file);

// What is wrong with the package, in words for whoever mends the release: a missing
// package file, one shorter than its header, a header that breaks a rule of
// CheckPackage, an entry it does not hold. The package layer only reports it; the
// program's entry turns it into the release-file error.
struct PackageFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The header of the package file at `dosPath` checked with CheckPackage, and the
// digest of its header and checksum list as the file holds them now
// (HeaderAndListDigest). Throws PackageFault as ReadCheckedPackage does, and for a
// list entry whose size is not that of a list for the other entries (read before
// its size could decide how much is read).
struct DigestedPackage {
  PackageCheck package;
  std::uint64_t digest = 0;
  std::string listText;  // the checksum list's stored bytes; empty without one
};
DigestedPackage ReadDigestedPackage(std::string_view dosPath);

// The header and the length of the package file, checked with CheckPackage, and,
// when it has a digest, held against it: a header or checksum list that differs
// (damaged, or another package put in the file's place since the check at start) is a
// PackageFault too. Throws PackageFault before anything is written anywhere.
PackageCheck ReadCheckedPackage(const PackageFile& file);

// The checksum that the list of the package file at `dosPath` gives entry `index`,
// for a read of that file whose header and list gave `digest`: `parse` gives the
// list's checksums (indexed as the entries; it throws for a list that breaks a rule),
// once for a digest the check of the header kept, so that the same bytes are not
// parsed again for every entry.
std::uint64_t ListedChecksumOf(std::string_view dosPath, std::uint64_t digest, std::size_t index,
                              const std::function<std::vector<std::uint64_t>()>& parse);

// Throws the PackageFault of the package file `file` whose digest is `found` when the
// file has a digest that says otherwise.
void RequireExpectedDigest(const PackageFile& file, std::uint64_t found);

// The stored bytes of the checksum list, entry `listIndex` of `entries`, read through
// `file` (the package file at `dosPath`, open for reading). A list whose size is not
// ChecksumListSize, or one the file ends inside, is a PackageFault.
std::string ReadChecksumListText(FileHandle file, std::string_view dosPath, const std::vector<PackageEntry>& entries,
                                 std::size_t listIndex);

}  // namespace kv
