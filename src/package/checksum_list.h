#pragma once
// The checksum list of a release package: one more stored entry of component 0,
// 0KVSUMS.LST, whose text holds one CR LF line "NAME CHECKSUM" for every other entry,
// in the order of the header, the checksum being the XXH3-64 of the entry's stored
// bytes as 16 hexadecimal digits. A package without it is one of the releases made
// before it, and is used as it is. Shared by the setup program, which checks the
// entries against it, and the release tools, which write it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "package/package_format.h"

namespace kv {

inline constexpr std::string_view kChecksumListName = "0KVSUMS.LST";

// The XXH3-64 of bytes given in pieces of any size, single bytes included.
class EntryChecksum {
 public:
  EntryChecksum();
  ~EntryChecksum();
  EntryChecksum(const EntryChecksum&) = delete;
  EntryChecksum& operator=(const EntryChecksum&) = delete;

  void Add(const void* bytes, std::size_t size);
  std::uint64_t Value() const;
  // Starts again, as if nothing had been added.
  void Reset();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The checksum as the list writes it: 16 upper-case hexadecimal digits.
std::string ChecksumText(std::uint64_t checksum);

// The index in `entries` of the checksum list (the first entry of that name, in any
// letter case), or nothing when the package has none.
std::optional<std::size_t> FindChecksumList(const std::vector<PackageEntry>& entries);

// The exact size of the list for `entries` (those other than `listIndex`): the
// lines' lengths are fixed by the names, so a builder knows it before any checksum.
std::int64_t ChecksumListSize(const std::vector<PackageEntry>& entries, std::size_t listIndex);

// The fault of a list entry whose size is not ChecksumListSize, or nothing. Checked
// before the list is read, so that a hostile size never decides how much is.
std::optional<std::string> ChecksumListSizeFault(const std::vector<PackageEntry>& entries, std::size_t listIndex);

// The list's text for the entries other than `listIndex`, with their checksums in
// the order of `entries` (`checksums[listIndex]` is not used).
std::string FormatChecksumList(const std::vector<PackageEntry>& entries, std::size_t listIndex,
                               const std::vector<std::uint64_t>& checksums);

// The checksums the list `text` gives the entries (indexed as `entries`, the list's
// own place holding 0), or the first fault, in words for whoever mends the release:
// a size other than ChecksumListSize, a line that is not a name, one blank, 16
// hexadecimal digits and CR LF, a line that names another entry than the next one of
// the header.
struct ChecksumListCheck {
  std::vector<std::uint64_t> checksums;
  std::optional<std::string> fault;
};
ChecksumListCheck ParseChecksumList(std::string_view text, const std::vector<PackageEntry>& entries,
                                    std::size_t listIndex);

// The digest of a package's header and checksum list: the XXH3-64 of the 3142 header
// bytes followed by the list's stored bytes (none for a package without a list). The
// stamp kvpack exe gives the setup program holds it, and the setup keeps it from its
// check at start, so that a header or list damaged or replaced later is known
// whatever part of it changed: the list's own name and the lists' lengths included.
std::uint64_t HeaderAndListDigest(std::span<const std::uint8_t> header, std::string_view list);

// What the setup program and the tools say of an entry whose bytes do not match.
std::string DamagedEntryFault(const PackageEntry& entry, std::uint64_t actual, std::uint64_t listed);

}  // namespace kv
