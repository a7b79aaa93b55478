// Copying one stored file out of the package.
#include "package/extract_entry.h"

#include <algorithm>
#include <string>

#include "package/block_copy.h"
#include "package/package_reader.h"
#include "platform/dos_file_guards.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/service_point.h"
#include "shared/run_state.h"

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

}  // namespace

void ExtractPackageEntry(std::string_view entryName, std::string_view destinationDir) {
  const PackageCheck package = ReadCheckedPackage();
  const std::string wanted = dos::UpperCp437(entryName);
  const auto match = std::find_if(package.entries.begin(), package.entries.end(),
                                  [&wanted](const PackageEntry& entry) { return dos::UpperCp437(entry.name) == wanted; });
  if (match == package.entries.end()) {
    throw PackageFault(PackagePath + ": the package holds no entry " + std::string(entryName));
  }

  const std::string storedName = match->name.substr(1);
  const std::string destinationPath = std::string(destinationDir) + storedName;
  DosFiles& files = *Sys().files;
  if (files.Exists(destinationPath)) {
    if (MustKeepExisting(storedName)) return;
    files.Delete(destinationPath);
  }

  OpenDosFile source(files, PackagePath, OpenMode::kBinary);
  // A half-copied file would pass for a good one later: it goes again unless the copy
  // completes.
  PendingOutput output(files, destinationPath);
  OpenDosFile destination(files, destinationPath, OpenMode::kBinary);
  BlockCopy(files, {source.get(), PackagePath, match->offset}, destination.get(), match->size);
  destination.Close();
  output.Keep();
  source.Close();
}

}  // namespace kv
