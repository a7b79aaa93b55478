// The stored files of a package against its checksum list: read once for a package
// file, or taken on the way as the copy out of the setup executable moves them.
#include "package/package_integrity.h"

#include <algorithm>
#include <cstring>

#include "package/package_reader.h"
#include "platform/dos_file_guards.h"
#include "platform/dos_files.h"
#include "platform/service_point.h"

namespace kv {

namespace {

// The pieces an entry is read in when it is read once more: the size of the DOS
// layer's own buffer, so that each is one host read.
constexpr std::size_t kVerifyChunk = 64 * 1024;

bool SameEntries(const std::vector<PackageEntry>& a, const std::vector<PackageEntry>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const PackageEntry& x, const PackageEntry& y) {
    return x.name == y.name && x.offset == y.offset && x.size == y.size;
  });
}

[[noreturn]] void Damaged(std::string_view dosPath, const PackageEntry& entry, std::uint64_t actual,
                          std::uint64_t listed) {
  throw PackageFault(std::string(dosPath) + ": " + DamagedEntryFault(entry, actual, listed));
}

// Every entry but the list read once from the package file and checked.
void VerifyEntries(std::string_view dosPath, const PackageCheck& package, const ListedChecksums& listed) {
  DosFiles& files = *Sys().files;
  OpenDosFile file(files, dosPath, OpenMode::kInput);
  std::vector<std::uint8_t> buffer(kVerifyChunk);
  EntryChecksum checksum;
  for (std::size_t i = 0; i < package.entries.size(); ++i) {
    if (i == listed.listIndex) continue;
    const PackageEntry& entry = package.entries[i];
    checksum.Reset();
    for (std::int64_t done = 0; done < entry.size;) {
      const auto piece = static_cast<std::size_t>(std::min<std::int64_t>(entry.size - done, kVerifyChunk));
      // CheckPackage has made sure that the entry lies inside the file.
      const std::size_t got = files.ReadAt(file.get(), entry.offset + done, buffer.data(), piece);
      if (got != piece) {
        throw PackageFault(std::string(dosPath) + ": entry " + PrintableText(entry.name) + " ends early");
      }
      checksum.Add(buffer.data(), piece);
      done += static_cast<std::int64_t>(piece);
    }
    if (checksum.Value() != listed.checksums[i]) Damaged(dosPath, entry, checksum.Value(), listed.checksums[i]);
  }
  file.Close();
}

ListedChecksums ParsedList(std::string_view text, std::string_view dosPath, const PackageCheck& package,
                           std::size_t index) {
  ChecksumListCheck check = ParseChecksumList(text, package.entries, index);
  if (check.fault) throw PackageFault(std::string(dosPath) + ": " + *check.fault);
  return ListedChecksums{index, std::move(check.checksums)};
}

// The list of a package read with its digest, which holds the list's bytes already.
std::optional<ListedChecksums> ListOf(std::string_view dosPath, const DigestedPackage& digested) {
  const std::optional<std::size_t> index = FindChecksumList(digested.package.entries);
  if (!index) return std::nullopt;
  return ParsedList(digested.listText, dosPath, digested.package, *index);
}

}  // namespace

std::optional<ListedChecksums> ReadChecksumList(std::string_view dosPath, const PackageCheck& package) {
  if (!FindChecksumList(package.entries)) return std::nullopt;
  DosFiles& files = *Sys().files;
  OpenDosFile file(files, dosPath, OpenMode::kInput);
  std::optional<ListedChecksums> listed = ReadChecksumList(file.get(), dosPath, package);
  file.Close();
  return listed;
}

std::optional<ListedChecksums> ReadChecksumList(FileHandle file, std::string_view dosPath,
                                                const PackageCheck& package) {
  const std::optional<std::size_t> index = FindChecksumList(package.entries);
  if (!index) return std::nullopt;
  return ParsedList(ReadChecksumListText(file, dosPath, package.entries, *index), dosPath, package, *index);
}

std::uint64_t VerifyPackageFile(const PackageFile& file) {
  const std::string_view dosPath = file.path;
  const DigestedPackage digested = ReadDigestedPackage(dosPath);
  RequireExpectedDigest(file, digested.digest);
  if (const std::optional<ListedChecksums> listed = ListOf(dosPath, digested)) {
    VerifyEntries(dosPath, digested.package, *listed);
  }
  return digested.digest;
}

PackageStreamCheck::PackageStreamCheck(std::int64_t packageLength) : packageLength_(packageLength) {}

void PackageStreamCheck::PlanEntries() {
  planned_ = true;
  const PackageCheck check = CheckPackage(DecodePackageHeader(headerBytes_), packageLength_);
  // A broken header is for Finish to name; a package without a list has nothing to
  // check, and costs nothing on the way.
  if (check.fault || !FindChecksumList(check.entries)) return;
  std::int64_t end = kPackageHeaderSize;  // 0-based end of what lies before the next entry
  for (const PackageEntry& entry : check.entries) {
    if (entry.offset - 1 < end) return;  // out of order, overlapping or in the header
    end = entry.offset - 1 + entry.size;
  }
  entries_ = check.entries;
  checksums_.assign(entries_.size(), 0);
  streamed_ = true;
}

void PackageStreamCheck::Passed(const std::uint8_t* bytes, std::size_t size) {
  const std::int64_t start = position_;
  position_ += static_cast<std::int64_t>(size);
  if (!planned_) {
    const auto take = static_cast<std::size_t>(std::min<std::int64_t>(position_, kPackageHeaderSize) - start);
    std::memcpy(headerBytes_.data() + start, bytes, take);
    if (position_ >= kPackageHeaderSize) PlanEntries();
  }
  if (!streamed_) return;
  // The entries lie in order: the ones this piece reaches are the current one and
  // those after it.
  while (current_ < entries_.size()) {
    const PackageEntry& entry = entries_[current_];
    const std::int64_t first = entry.offset - 1;
    const std::int64_t end = first + entry.size;
    if (first >= position_) break;
    const std::int64_t from = std::max(first, start);
    const std::int64_t to = std::min(end, position_);
    if (to > from) checksum_.Add(bytes + (from - start), static_cast<std::size_t>(to - from));
    if (end > position_) break;
    checksums_[current_++] = checksum_.Value();
    checksum_.Reset();
  }
}

std::uint64_t PackageStreamCheck::Finish(const PackageFile& file) {
  const std::string_view dosPath = file.path;
  const DigestedPackage digested = ReadDigestedPackage(dosPath);
  RequireExpectedDigest(file, digested.digest);
  const PackageCheck& package = digested.package;
  const std::optional<ListedChecksums> listed = ListOf(dosPath, digested);
  if (!listed) return digested.digest;
  // Empty entries at the very end lie past the last byte.
  while (streamed_ && current_ < entries_.size() && entries_[current_].size == 0) {
    checksums_[current_++] = checksum_.Value();
  }
  if (!streamed_ || position_ != packageLength_ || current_ != entries_.size() ||
      !SameEntries(entries_, package.entries)) {
    VerifyEntries(dosPath, package, *listed);
    return digested.digest;
  }
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (i != listed->listIndex && checksums_[i] != listed->checksums[i]) {
      Damaged(dosPath, entries_[i], checksums_[i], listed->checksums[i]);
    }
  }
  return digested.digest;
}

}  // namespace kv
