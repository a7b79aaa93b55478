#pragma once
// Whether the stored files of a package are the ones its builder put there: each
// entry against the checksum list (package/checksum_list.h). A package without the
// list passes as soon as its header does, so that releases made before the list
// keep working. Every fault is a PackageFault naming the package file and, for a
// damaged entry, that entry; nothing here changes any file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "package/block_copy.h"
#include "package/checksum_list.h"
#include "package/package_format.h"
#include "platform/dos_files.h"
#include "shared/run_context.h"

namespace kv {

// What the checksum list of a package says: its place among the entries, and the
// checksum of every other entry (indexed as the entries).
struct ListedChecksums {
  std::size_t listIndex = 0;
  std::vector<std::uint64_t> checksums;
};

// The checksum list of the package file at `dosPath`, whose header `package` is (as
// ReadCheckedPackage gave it), or nothing when it has none. A list that breaks a rule
// of ParseChecksumList is a PackageFault.
std::optional<ListedChecksums> ReadChecksumList(std::string_view dosPath, const PackageCheck& package);
// The same through `file`, the package file open for reading (a copy's source).
std::optional<ListedChecksums> ReadChecksumList(FileHandle file, std::string_view dosPath,
                                                const PackageCheck& package);

// The header of the package file `file` checked as ReadCheckedPackage does
// (against its digest too, when it has one), then every entry against the list, by
// reading each once. Throws PackageFault for the first fault: a broken header or
// list, a digest other than the file's, the first damaged entry by name. Returns
// the digest of the header and list, for the run to keep.
std::uint64_t VerifyPackageFile(const PackageFile& file);

// The same check made on the way, as the copy out of the setup executable moves the
// package's bytes (`packageLength` of them, from position 1) through the block copy:
// each entry's checksum is taken as its bytes pass, so that none is read twice.
class PackageStreamCheck final : public CopyWatcher {
 public:
  explicit PackageStreamCheck(std::int64_t packageLength);
  void Passed(const std::uint8_t* bytes, std::size_t size) override;

  // Once every byte has passed and the copy is complete at `file`: its header
  // checked as ReadCheckedPackage does, then every entry against its list. Entries
  // that lie one after another behind the header, as kvpack lays them out, are judged
  // by the checksums taken on the way; any other layout is read once more, as
  // VerifyPackageFile does. Throws PackageFault for the first fault, a digest other
  // than the file's digest (when it has one) before any entry is judged. Returns the digest of
  // the header and list, for the run to keep.
  std::uint64_t Finish(const PackageFile& file);

 private:
  void PlanEntries();

  std::int64_t packageLength_;
  std::int64_t position_ = 0;  // package bytes seen so far
  std::array<std::uint8_t, kPackageHeaderSize> headerBytes_{};
  // Entries in package order, planned once the header has passed; empty when the
  // checksums cannot be taken on the way.
  std::vector<PackageEntry> entries_;
  bool planned_ = false;
  bool streamed_ = false;
  std::size_t current_ = 0;  // the entry whose bytes come next
  EntryChecksum checksum_;
  std::vector<std::uint64_t> checksums_;
};

}  // namespace kv
