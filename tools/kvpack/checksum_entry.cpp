/*
 * Adds the checksum list to the entries of a package being built and checks it in a finished one
 * by reading the file back. For a build, WithChecksumList appends a list entry whose size follows
 * from the other entries, so that the layout can reserve its place before its text exists. For a
 * check, FindChecksumFault finds the list by name, tests its size, parses its text and only then
 * checksums the other entries. The functions that read a package expect it from OpenPackage and
 * turn its 1-based entry offsets into file offsets with the package's start.
 */
#include "checksum_entry.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pack_error.h"
#include "package/checksum_list.h"
#include "platform/dos_names.h"

namespace kv::pack {

namespace {

// The package's file open for reading while the reader lasts.
struct PackageFileReader {
  explicit PackageFileReader(const OpenedPackage& package) : fd(::open(package.path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd < 0) throw PackError(package.path.string() + ": cannot open: " + std::strerror(errno));
  }
  ~PackageFileReader() { ::close(fd); }
  PackageFileReader(const PackageFileReader&) = delete;
  PackageFileReader& operator=(const PackageFileReader&) = delete;
  const int fd;
};

// The offsets stay 0: the size of the list is worked out before the entries are laid out.
std::vector<PackageEntry> AsPackageEntries(const std::vector<ManifestEntry>& entries) {
  std::vector<PackageEntry> result;
  for (const ManifestEntry& entry : entries) result.push_back({entry.name, 0, entry.size});
  return result;
}

// Reads `size` bytes at 0-based `offset` of an open file, feeding `checksum` or
// filling `text`.
void ReadRange(int fd, const std::filesystem::path& path, std::int64_t offset, std::int64_t size,
               EntryChecksum* checksum, std::string* text) {
  std::vector<char> buffer(1 << 16);
  while (size > 0) {
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(size, static_cast<std::int64_t>(buffer.size())));
    // A read may bring fewer bytes than asked, so offset and size move on by what came, not by
    // `want`.
    const ssize_t got = ::pread(fd, buffer.data(), want, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw PackError(path.string() + ": read failed: " + std::strerror(errno));
    // No bytes while some are still wanted means that the file is shorter than its header says.
    // The message counts from 1: a read stopped at offset 4000 names byte 4001.
    if (got == 0) throw PackError(path.string() + ": ended before byte " + std::to_string(offset + 1));
    if (checksum) checksum->Add(buffer.data(), static_cast<std::size_t>(got));
    if (text) text->append(buffer.data(), static_cast<std::size_t>(got));
    offset += got;
    size -= got;
  }
}

}  // namespace

std::vector<ManifestEntry> WithChecksumList(const std::vector<ManifestEntry>& entries) {
  for (const ManifestEntry& entry : entries) {
    if (dos::UpperCp437(entry.name) == kChecksumListName) {
      throw PackError("manifest line " + std::to_string(entry.line) + ": entry " + entry.name +
                      " has the name of the checksum list kvpack adds to every package; rename the file");
    }
  }
  std::vector<ManifestEntry> all = entries;
  ManifestEntry list;
  list.name = std::string(kChecksumListName);
  std::vector<PackageEntry> listed = AsPackageEntries(entries);
  // The list stands among the entries with size 0, since its own size is what the next line works
  // out.
  listed.push_back({list.name, 0, 0});
  list.size = ChecksumListSize(listed, listed.size() - 1);
  all.push_back(std::move(list));
  return all;
}

std::string NoRoomForChecksumList(const std::string& limit) {
  return "no room left in the header for the checksum list " + std::string(kChecksumListName) +
         " that kvpack adds to every package (" + limit + "); leave out an entry or shorten the names";
}

std::optional<std::string> FindChecksumFault(const OpenedPackage& package) {
  const std::vector<PackageEntry>& entries = package.check.entries;
  const std::optional<std::size_t> index = FindChecksumList(entries);
  // This also keeps `entries.size() - 1` below from wrapping round on an empty package.
  if (!index && entries.empty()) return std::nullopt;
  const PackageFileReader reader(package);
  const int fd = reader.fd;
  if (!index) {
    // kvpack puts the list last: a last entry that is a sound list for the others
    // under another name is the list with its name (or the name list's length)
    // damaged, which would make the package pass for one of before the list.
    const std::size_t last = entries.size() - 1;
    // A last entry of another size is passed over here without reading its bytes.
    if (entries.size() < 2 || ChecksumListSizeFault(entries, last)) return std::nullopt;
    std::string text;
    ReadRange(fd, package.path, package.start + entries[last].offset - 1, entries[last].size, nullptr, &text);
    if (ParseChecksumList(text, entries, last).fault) return std::nullopt;
    return "the last entry, " + PrintableText(entries[last].name) + ", is a checksum list of the other entries, "
           "but the list is named " + std::string(kChecksumListName) +
           ": the header is damaged (the list's name or the name list's length)";
  }

  const PackageEntry& list = entries[*index];
  // The size comes from the header, so it is held against the entries before that many bytes are
  // read into memory.
  if (auto fault = ChecksumListSizeFault(entries, *index)) return fault;
  std::string text;
  // Offset 4000 is file byte 3999 in a plain package, and 803,998 in a setup executable, whose
  // package starts after 799,999 bytes.
  ReadRange(fd, package.path, package.start + list.offset - 1, list.size, nullptr, &text);
  const ChecksumListCheck check = ParseChecksumList(text, entries, *index);
  if (check.fault) return check.fault;
  EntryChecksum checksum;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The checksums are indexed like the entries, so the list's own place is stepped over, not
    // closed up.
    if (i == *index) continue;
    checksum.Reset();
    ReadRange(fd, package.path, package.start + entries[i].offset - 1, entries[i].size, &checksum, nullptr);
    if (checksum.Value() != check.checksums[i]) {
      return DamagedEntryFault(entries[i], checksum.Value(), check.checksums[i]);
    }
  }
  return std::nullopt;
}

std::uint64_t HeaderAndListDigestOf(const OpenedPackage& package) {
  const PackageFileReader reader(package);
  const int fd = reader.fd;
  std::string header;
  // The digest takes the header's bytes as they stand in the file, not the decoded header encoded
  // again.
  ReadRange(fd, package.path, package.start, kPackageHeaderSize, nullptr, &header);
  std::string list;
  const std::vector<PackageEntry>& entries = package.check.entries;
  // The offsets of a faulty header are not used for reading; `list` then stays empty and the
  // digest is still taken.
  if (const std::optional<std::size_t> index = FindChecksumList(entries);
      !package.check.fault && index && !ChecksumListSizeFault(entries, *index)) {
    ReadRange(fd, package.path, package.start + entries[*index].offset - 1, entries[*index].size, nullptr, &list);
  }
  return HeaderAndListDigest(std::span(reinterpret_cast<const std::uint8_t*>(header.data()), header.size()), list);
}

}  // namespace kv::pack
