// Reading the package header, and what is wrong with a package the program cannot use.
#include "package/package_reader.h"

#include <optional>
#include <string>

#include "package/checksum_list.h"
#include "platform/dos_file_guards.h"
#include "platform/dos_files.h"
#include "platform/service_point.h"
#include "shared/run_context.h"

namespace kv {

namespace {

struct HeaderRecord {
  std::array<std::uint8_t, kPackageHeaderSize> bytes{};
  std::int64_t packageLength = 0;
  std::string list;  // the checksum list's stored bytes; empty without one
};

// The header record, and with it the list through the same open file, so that the
// two come from one package even while the file is being replaced.
HeaderRecord ReadHeaderRecord(std::string_view dosPath, bool withList) {
  DosFiles& files = *Sys().files;
  HeaderRecord record;
  OpenDosFile package(files, dosPath, OpenMode::kRandom, kPackageHeaderSize);
  record.packageLength = files.Length(package.get());
  files.ReadRecord(package.get(), 1, record.bytes.data());
  if (withList && record.packageLength >= kPackageHeaderSize) {
    const PackageCheck check = CheckPackage(DecodePackageHeader(record.bytes), record.packageLength);
    if (!check.fault) {
      if (const std::optional<std::size_t> index = FindChecksumList(check.entries)) {
        record.list = ReadChecksumListText(package.get(), dosPath, check.entries, *index);
      }
    }
  }
  package.Close();
  return record;
}

}  // namespace

PackageHeader ReadPackageHeader(const PackageFile& file) {
  return DecodePackageHeader(ReadHeaderRecord(file.path, false).bytes);
}

namespace {

// The header checked, and its digest with the list's when `digest` asks for it (0
// otherwise).
DigestedPackage ReadPackage(std::string_view dosPath, bool digest) {
  const std::string path(dosPath);
  // Opening for record access would create a missing package file; a missing one is
  // as unusable as a broken one.
  if (!Sys().files->Exists(path)) throw PackageFault(path + ": the release package file is missing");
  HeaderRecord record = ReadHeaderRecord(path, digest);
  if (record.packageLength < kPackageHeaderSize) {
    throw PackageFault(path + ": too short to hold a package header (" + std::to_string(record.packageLength) +
                       " bytes)");
  }
  DigestedPackage digested;
  digested.package = CheckPackage(DecodePackageHeader(record.bytes), record.packageLength);
  if (digested.package.fault) throw PackageFault(path + ": " + *digested.package.fault);
  if (digest) {
    digested.digest = HeaderAndListDigest(record.bytes, record.list);
    digested.listText = std::move(record.list);
  }
  return digested;
}

}  // namespace

DigestedPackage ReadDigestedPackage(std::string_view dosPath) { return ReadPackage(dosPath, true); }

PackageCheck ReadCheckedPackage(const PackageFile& file) {
  DigestedPackage digested = ReadPackage(file.path, file.digest.has_value());
  if (file.digest) RequireExpectedDigest(file, digested.digest);
  return std::move(digested.package);
}

void RequireExpectedDigest(const PackageFile& file, std::uint64_t found) {
  if (!file.digest || found == *file.digest) return;
  throw PackageFault(file.path +
                     ": the header or the checksum list is damaged or from another package: their digest is " +
                     ChecksumText(found) + ", not the " + ChecksumText(*file.digest) +
                     " of the release this setup installs");
}

std::string ReadChecksumListText(FileHandle file, std::string_view dosPath, const std::vector<PackageEntry>& entries,
                                 std::size_t listIndex) {
  if (auto fault = ChecksumListSizeFault(entries, listIndex)) throw PackageFault(std::string(dosPath) + ": " + *fault);
  const PackageEntry& list = entries[listIndex];
  std::string text(static_cast<std::size_t>(list.size), '\0');
  if (Sys().files->ReadAt(file, list.offset, text.data(), text.size()) != text.size()) {
    throw PackageFault(std::string(dosPath) + ": the checksum list ends early");
  }
  return text;
}

}  // namespace kv
