// Copying one stored file out of the package.
#include "package/extract_entry.h"

#include <algorithm>
#include <string>

#include "package/package_reader.h"
#include "package/transfer_buffers.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/services.h"
#include "startup/setup_globals.h"

namespace kv {

namespace {

std::string Lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

bool MustKeepExisting(std::string_view storedName) {
  const std::string lower = Lower(storedName);
  return std::any_of(KeepExistingWords.begin(), KeepExistingWords.end(),
                     [&lower](std::string_view word) { return lower.find(word) != std::string::npos; });
}

// Whole blocks, then the last 8192 to 16383 bytes (all of a file below 16384 bytes)
// one at a time, the same scheme as the copy out of the setup executable.
void CopyStoredBytes(FileHandle package, const PackageEntry& entry, FileHandle destination) {
  DosFiles& files = *Sys().files;
  const std::int64_t blocks = entry.size / kTransferBlockSize - 1;
  std::int64_t p = 1;
  if (blocks > 0) {
    for (std::int64_t k = 0; k < blocks; ++k) {
      files.ReadAt(package, entry.offset + k * kTransferBlockSize, TransferBlock.data(), TransferBlock.size());
      files.WriteAt(destination, 1 + k * kTransferBlockSize, TransferBlock.data(), TransferBlock.size());
    }
    p = 1 + blocks * kTransferBlockSize;
  }
  for (; p <= entry.size; ++p) {
    files.ReadAt(package, entry.offset + p - 1, &TransferByte, 1);
    files.WriteAt(destination, p, &TransferByte, 1);
  }
}

}  // namespace

void ExtractPackageEntry(std::string_view entryName, std::string_view destinationDir) {
  const PackageCheck package = ReadCheckedPackage();
  const std::string wanted = dos::UpperCp437(entryName);
  const auto match = std::find_if(package.entries.begin(), package.entries.end(),
                                  [&wanted](const PackageEntry& entry) { return dos::UpperCp437(entry.name) == wanted; });
  if (match == package.entries.end()) ReleaseFileError();

  const std::string storedName = match->name.substr(1);
  const std::string destinationPath = std::string(destinationDir) + storedName;
  DosFiles& files = *Sys().files;
  if (files.Exists(destinationPath)) {
    if (MustKeepExisting(storedName)) return;
    files.Delete(destinationPath);
  }

  const FileHandle source = files.Open(PackagePath, OpenMode::kBinary);
  FileHandle destination = -1;
  try {
    destination = files.Open(destinationPath, OpenMode::kBinary);
    CopyStoredBytes(source, *match, destination);
  } catch (const DosError&) {
    // A half-copied file would pass for a good one later; take it away again.
    if (destination != -1) {
      try {
        files.Close(destination);
        files.Delete(destinationPath);
      } catch (const DosError&) {
      }
    }
    files.Close(source);
    throw;
  }
  files.Close(destination);
  files.Close(source);
}

}  // namespace kv
