/*
 * Builds packages in memory for tests and reads positions and digests back out of them.
 * LayOutPackage joins the file bytes and makes the matching name, offset and size lists,
 * HeaderFromLists turns those into a header, and WithHeader lays it over the start of the package.
 * Positions count from 1, so code that indexes the string subtracts one.
 */
#include "support/packages/package_builder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "package/checksum_list.h"

namespace kv::test {

namespace {

// The length is stored apart because blanks fill the rest of the field; an empty text gives all
// blanks and length 0.
void FillList(std::array<char, kHeaderListSize>& field, std::int16_t& length, std::string_view text) {
  if (text.size() > field.size()) throw std::invalid_argument("list text longer than 1024");
  field.fill(' ');
  std::copy(text.begin(), text.end(), field.begin());
  length = static_cast<std::int16_t>(text.size());
}

}  // namespace

PackageHeader HeaderFromLists(std::string_view names, std::string_view offsets, std::string_view sizes) {
  PackageHeader header;
  header.banner.fill(' ');
  const std::string_view banner = "KORVANE INSTALL file (test)";
  std::copy(banner.begin(), banner.end(), header.banner.begin());
  FillList(header.nameList, header.nameListLength, names);
  FillList(header.offsetList, header.offsetListLength, offsets);
  FillList(header.sizeList, header.sizeListLength, sizes);
  return header;
}

std::string LayOutPackage(const std::vector<StoredFile>& files) {
  std::string names, offsets, sizes;
  std::string body;
  std::int64_t position = kFirstEntryPosition;
  for (const StoredFile& file : files) {
    const char* blank = names.empty() ? "" : " ";
    names += blank + file.name;
    offsets += blank + std::to_string(position);
    sizes += blank + std::to_string(file.bytes.size());
    body += file.bytes;
    body += '\0';  // the spare byte
    // The extra 1 steps over the spare byte: after a 3-byte file at position P the next starts at
    // P + 4. If that one has 5 bytes, the loop ends at P + 10, though the package's last byte is
    // at P + 8.
    position += static_cast<std::int64_t>(file.bytes.size()) + 1;
  }
  if (!body.empty()) body.pop_back();  // none after the last file
  PackageHeader header = HeaderFromLists(names, offsets, sizes);
  header.nextFreePosition = static_cast<std::int32_t>(position);
  std::string package(kFirstEntryPosition - 1, '\0');
  package += body;
  return WithHeader(std::move(package), header);
}

std::string LayOutPackageWithChecksums(std::vector<StoredFile> files) {
  std::vector<PackageEntry> entries;
  std::vector<std::uint64_t> checksums;
  for (const StoredFile& file : files) {
    EntryChecksum checksum;
    checksum.Add(file.bytes.data(), file.bytes.size());
    entries.push_back({file.name, 0, static_cast<std::int64_t>(file.bytes.size())});
    checksums.push_back(checksum.Value());
  }
  // The list gets an entry for itself, with size and checksum 0 because its text does not exist
  // yet; two files give three entries and index 2.
  entries.push_back({std::string(kChecksumListName), 0, 0});
  checksums.push_back(0);
  files.push_back({std::string(kChecksumListName), FormatChecksumList(entries, entries.size() - 1, checksums)});
  return LayOutPackage(files);
}

std::string ChecksumLine(std::string_view bytes) {
  EntryChecksum checksum;
  checksum.Add(bytes.data(), bytes.size());
  return ChecksumText(checksum.Value()) + "\r\n";
}

// The first entry whose name matches exactly, case included, gives the result. The package must
// hold at least a whole header, as the copy does not check.
std::int64_t EntryPosition(const std::string& package, std::string_view name) {
  std::array<std::uint8_t, kPackageHeaderSize> bytes{};
  std::copy_n(package.begin(), bytes.size(), bytes.begin());
  const PackageCheck check = CheckPackage(DecodePackageHeader(bytes), static_cast<std::int64_t>(package.size()));
  for (const PackageEntry& entry : check.entries) {
    if (entry.name == name) return entry.offset;
  }
  throw std::invalid_argument("no entry " + std::string(name));
}

// Overwrites the leading bytes instead of inserting, so entry positions stay right; a shorter
// package is first filled up with zeros.
std::string WithHeader(std::string package, const PackageHeader& header) {
  if (package.size() < kPackageHeaderSize) package.resize(kPackageHeaderSize, '\0');
  const auto bytes = EncodePackageHeader(header);
  std::copy(bytes.begin(), bytes.end(), package.begin());
  return package;
}

std::string PatternBytes(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  unsigned state = seed * 2654435761u + 1;
  for (char& c : bytes) {
    state = state * 1103515245u + 12345u;
    // Bits 16 to 23 are taken because the lowest bits of such a generator repeat after a few
    // steps; seed 0 gives 0xC6 first.
    c = static_cast<char>(state >> 16);
  }
  return bytes;
}

// File contents do not enter directly: a change that keeps the sizes can show only through the
// checksum list.
std::uint64_t PackageDigestOf(const std::string& package) {
  std::array<std::uint8_t, kPackageHeaderSize> header{};
  std::memcpy(header.data(), package.data(), header.size());
  const PackageCheck check = CheckPackage(DecodePackageHeader(header), static_cast<std::int64_t>(package.size()));
  std::string list;
  if (const auto index = FindChecksumList(check.entries)) {
    list = package.substr(static_cast<std::size_t>(check.entries[*index].offset - 1),
                          static_cast<std::size_t>(check.entries[*index].size));
  }
  return HeaderAndListDigest(header, list);
}

}  // namespace kv::test
