// Reading the package header, and what is wrong with a package the program cannot use.
#include "package/package_reader.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// A memo of the last check of a package file that passed with its digest: the
// header's bytes that give the digest, with the file's length, decide CheckPackage's
// result, so a later read that finds both again finds this check again. It is no
// state of the run: every use reads the file afresh and holds it to the digest.
struct KeptCheck {
  std::string dosPath;
  std::uint64_t digest = 0;
  std::int64_t packageLength = 0;
  PackageCheck package;
  std::optional<std::size_t> listIndex;
  std::optional<std::vector<std::uint64_t>> listed;  // parsed once asked for
};
std::optional<KeptCheck> Kept;

// The kept check, when the package file at `dosPath` reads now as it did for it and
// `expected` is its digest: the header and list are read afresh, as ReadHeaderRecord
// reads them, and hashed, not decoded. Nothing when anything differs, for the whole
// check to say what.
const PackageCheck* KeptIfUnchanged(std::string_view dosPath, std::uint64_t expected) {
  if (!Kept || Kept->digest != expected || Kept->dosPath != dosPath) return nullptr;
  DosFiles& files = *Sys().files;
  if (!files.Exists(dosPath)) return nullptr;
  std::array<std::uint8_t, kPackageHeaderSize> header{};
  std::string list;
  OpenDosFile package(files, dosPath, OpenMode::kRandom, kPackageHeaderSize);
  if (files.Length(package.get()) != Kept->packageLength) return nullptr;
  files.ReadRecord(package.get(), 1, header.data());
  if (Kept->listIndex) {
    const PackageEntry& entry = Kept->package.entries[*Kept->listIndex];
    list.assign(static_cast<std::size_t>(entry.size), '\0');
    if (files.ReadAt(package.get(), entry.offset, list.data(), list.size()) != list.size()) return nullptr;
  }
  package.Close();
  return HeaderAndListDigest(header, list) == expected ? &Kept->package : nullptr;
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
    if (!Kept || Kept->digest != digested.digest || Kept->dosPath != path ||
        Kept->packageLength != record.packageLength) {
      Kept = KeptCheck{path, digested.digest, record.packageLength, digested.package,
                       FindChecksumList(digested.package.entries), std::nullopt};
    }
  }
  return digested;
}

}  // namespace

DigestedPackage ReadDigestedPackage(std::string_view dosPath) { return ReadPackage(dosPath, true); }

PackageCheck ReadCheckedPackage(const PackageFile& file) {
  if (file.digest) {
    if (const PackageCheck* kept = KeptIfUnchanged(file.path, *file.digest)) return *kept;
  }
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

std::uint64_t ListedChecksumOf(std::string_view dosPath, std::uint64_t digest, std::size_t index,
                              const std::function<std::vector<std::uint64_t>()>& parse) {
  if (!Kept || Kept->digest != digest || Kept->dosPath != dosPath) return parse().at(index);
  if (!Kept->listed) Kept->listed = parse();
  return Kept->listed->at(index);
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
