#pragma once
// Small release packages laid out in memory for the tests: the header, zero bytes up
// to position 3999, then the stored files with one spare byte between them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "package/package_format.h"

namespace kv::test {

struct StoredFile {
  std::string name;  // with its component digit
  std::string bytes;
};

// A header whose three lists are the given texts, blank-padded, with used lengths
// equal to the texts' lengths (at most 1024 each).
PackageHeader HeaderFromLists(std::string_view names, std::string_view offsets, std::string_view sizes);

// The whole package file for `files` by the packing rule.
std::string LayOutPackage(const std::vector<StoredFile>& files);

// The same with the checksum list kvpack adds (0KVSUMS.LST, after the files).
std::string LayOutPackageWithChecksums(std::vector<StoredFile> files);

// The checksum of `bytes` as a line of the list holds it after the name: 16 hex
// digits, CR LF.
std::string ChecksumLine(std::string_view bytes);

// The digest of a package's header and checksum list (HeaderAndListDigest), as the
// setup's check at start finds it: the list's bytes only when the header names one.
std::uint64_t PackageDigestOf(const std::string& package);

// The 1-based package position of the first byte of entry `name` in a package laid
// out by the two above.
std::int64_t EntryPosition(const std::string& package, std::string_view name);

// `package` with its first 3142 bytes replaced by `header`.
std::string WithHeader(std::string package, const PackageHeader& header);

// A setup executable around `package`: program positions 1 .. 799,999 (zeros), then
// the package from position 800,000.
inline std::string SetupExecutable(const std::string& package) { return std::string(799999, '\0') + package; }

// `size` bytes that differ from position to position, so that a misplaced block shows.
std::string PatternBytes(std::size_t size, unsigned seed = 1);

}  // namespace kv::test
