// The package reader and the extraction on any bytes as C:\tobrek.pak: a package is
// either refused before anything is written, or every entry comes out into C:\OUT\
// with exactly its stored bytes, the keep-existing rule applied, and nothing is
// written anywhere else. An entry that does not match the package's checksum list is
// refused and changes nothing.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "fuzz_drive.h"
#include "package/checksum_list.h"
#include "package/extract_entry.h"
#include "package/package_reader.h"
#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "shared/run_state.h"

namespace {

constexpr std::string_view kOut = "C:\\OUT\\";

bool MustKeep(const std::string& storedName) {
  std::string lower = storedName;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return std::any_of(kv::KeepExistingWords.begin(), kv::KeepExistingWords.end(),
                     [&lower](std::string_view word) { return lower.find(word) != std::string::npos; });
}


// The DOS name of a host entry below OUT, upper case; empty when DOS cannot see it.
std::string DosNameOf(const std::filesystem::path& hostName) {
  const auto cp437 = kv::Utf8ToCp437(hostName.filename().string());
  return cp437 ? kv::dos::UpperCp437(*cp437) : std::string();
}

// Every host file and folder of the drive, with its bytes.
std::map<std::string, std::string> Everything(const kv::fuzz::FuzzDrive& drive) {
  std::map<std::string, std::string> files;
  for (const std::string& entry : drive.Entries()) {
    files[entry] = std::filesystem::is_directory(drive.root() / entry) ? "<dir>" : drive.ReadHostFile(entry);
  }
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kv::fuzz::FuzzDrive& drive = kv::fuzz::FuzzDrive::Fresh();
  kv::PackagePath = "C:\\tobrek.pak";
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  drive.WriteHostFile("tobrek.pak", bytes);
  std::filesystem::create_directory(drive.root() / "OUT");

  kv::PackageCheck package;
  try {
    package = kv::ReadCheckedPackage();
  } catch (const kv::PackageFault&) {
    if (drive.Entries() != std::vector<std::string>{"OUT", "tobrek.pak"}) std::abort();
    return 0;
  }

  // What OUT must hold, by DOS name: the bytes of the entry last copied there.
  std::map<std::string, std::string> expected;
  for (const kv::PackageEntry& entry : package.entries) {
    if (entry.offset < 1 || entry.size < 0 || entry.offset - 1 + entry.size > static_cast<std::int64_t>(size))
      std::abort();  // the check let through an entry outside the package
    // The first entry of a name is the one extracted.
    const std::string upper = kv::dos::UpperCp437(entry.name);
    const auto first = std::find_if(package.entries.begin(), package.entries.end(), [&](const kv::PackageEntry& e) {
      return kv::dos::UpperCp437(e.name) == upper;
    });
    const auto before = Everything(drive);
    try {
      kv::ExtractPackageEntry(entry.name, kOut);
    } catch (const kv::PackageFault&) {
      // Only a package with a checksum list may refuse an entry its header lists, and
      // then nothing may have changed: no temporary copy, no file replaced.
      if (!kv::FindChecksumList(package.entries) || Everything(drive) != before) std::abort();
      continue;
    }
    const std::string stored = upper.substr(1);
    if (expected.count(stored) != 0 && MustKeep(first->name.substr(1))) continue;
    expected[stored] = std::string(bytes.substr(static_cast<std::size_t>(first->offset - 1),
                                                static_cast<std::size_t>(first->size)));
  }

  std::map<std::string, std::string> found;
  for (const std::string& entry : drive.Entries()) {
    if (entry == "OUT" || entry == "tobrek.pak") continue;
    const std::filesystem::path path(entry);
    if (path.parent_path() != "OUT") std::abort();  // written outside the destination
    found[DosNameOf(path)] = drive.ReadHostFile(path);
  }
  if (found != expected) std::abort();
  if (drive.ReadHostFile("tobrek.pak") != bytes) std::abort();
  return 0;
}
