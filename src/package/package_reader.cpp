// Reading the package header, and the one error the program gives for a package it
// cannot use.
#include "package/package_reader.h"

#include "platform/dos_files.h"
#include "platform/forms.h"
#include "platform/services.h"
#include "startup/setup_globals.h"

namespace kv {

namespace {

struct HeaderRecord {
  PackageHeader header;
  std::int64_t packageLength = 0;
};

HeaderRecord ReadHeaderRecord() {
  DosFiles& files = *Sys().files;
  std::array<std::uint8_t, kPackageHeaderSize> bytes{};
  const FileHandle package = files.Open(PackagePath, OpenMode::kRandom, kPackageHeaderSize);
  HeaderRecord record;
  try {
    record.packageLength = files.Length(package);
    files.ReadRecord(package, 1, bytes.data());
  } catch (...) {
    files.Close(package);
    throw;
  }
  files.Close(package);
  record.header = DecodePackageHeader(bytes);
  return record;
}

}  // namespace

PackageHeader ReadPackageHeader() { return ReadHeaderRecord().header; }

PackageCheck ReadCheckedPackage() {
  // Opening for record access would create a missing package file; a missing one is
  // as unusable as a broken one.
  if (!Sys().files->Exists(PackagePath)) ReleaseFileError();
  const HeaderRecord record = ReadHeaderRecord();
  if (record.packageLength < kPackageHeaderSize) ReleaseFileError();
  PackageCheck check = CheckPackage(record.header, record.packageLength);
  if (check.fault) ReleaseFileError();
  return check;
}

void ReleaseFileError() {
  forms::EnterFormsDisplay();
  forms::SetAppearance(4, 0);
  forms::MessageBox("Release file error. Contact technical support for assistance.", forms::kMsgOk, "Error");
  forms::SetAppearance(4, 7);
  forms::LeaveFormsDisplay();
  EndProgram(0);
}

}  // namespace kv
