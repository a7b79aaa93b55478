// Reading the package header, and what is wrong with a package the program cannot use.
#include "package/package_reader.h"

#include <string>

#include "platform/dos_file_guards.h"
#include "platform/dos_files.h"
#include "platform/service_point.h"
#include "shared/run_state.h"

namespace kv {

namespace {

struct HeaderRecord {
  PackageHeader header;
  std::int64_t packageLength = 0;
};

HeaderRecord ReadHeaderRecord(std::string_view dosPath) {
  DosFiles& files = *Sys().files;
  std::array<std::uint8_t, kPackageHeaderSize> bytes{};
  HeaderRecord record;
  {
    OpenDosFile package(files, dosPath, OpenMode::kRandom, kPackageHeaderSize);
    record.packageLength = files.Length(package.get());
    files.ReadRecord(package.get(), 1, bytes.data());
    package.Close();
  }
  record.header = DecodePackageHeader(bytes);
  return record;
}

}  // namespace

PackageHeader ReadPackageHeader() { return ReadHeaderRecord(PackagePath).header; }

PackageCheck ReadCheckedPackage() { return ReadCheckedPackage(PackagePath); }

PackageCheck ReadCheckedPackage(std::string_view dosPath) {
  const std::string path(dosPath);
  // Opening for record access would create a missing package file; a missing one is
  // as unusable as a broken one.
  if (!Sys().files->Exists(path)) throw PackageFault(path + ": the release package file is missing");
  const HeaderRecord record = ReadHeaderRecord(path);
  if (record.packageLength < kPackageHeaderSize) {
    throw PackageFault(path + ": too short to hold a package header (" + std::to_string(record.packageLength) +
                       " bytes)");
  }
  PackageCheck check = CheckPackage(record.header, record.packageLength);
  if (check.fault) throw PackageFault(path + ": " + *check.fault);
  return check;
}

}  // namespace kv
