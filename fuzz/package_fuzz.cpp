// The package reader and the extraction on any bytes as C:\tobrek.pak: a package is
// either refused before anything is written, or every entry comes out into C:\OUT\
// with exactly its stored bytes, the keep-existing rule applied, and nothing is
// written anywhere else. An entry that does not match the package's checksum list is
// refused and changes nothing; so is a list of the wrong size or one whose checksums
// are not hexadecimal.
//
// Then the same bytes as the program meets them: inside KV299.EXE, copied out to the
// work drive (exactly, or not at all), and, when the package passes, the component
// copy into C:\KV\ to the finish, into a folder that already holds, beside the
// names of the entries, case twins, links out of the drive and into it, folders and
// named pipes. The copy either ends (the mailer started, an end status, a package
// fault or a DOS error) with every entry it had to put in a plain place holding its
// stored bytes, or fails naming why; nothing outside the drive ever changes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include <fstream>
#include <sys/stat.h>

#include "fuzz_drive.h"
#include "fuzz_host.h"
#include "silent_pages.h"
#include "install/component_copy.h"
#include "package/checksum_list.h"
#include "package/extract_entry.h"
#include "package/package_reader.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "shared/run_context.h"
#include "startup/self_extract.h"
#include "startup/startup_console.h"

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

// What stands in C:\KV\ under an entry's name before the copy, chosen by the entry.
enum class Before { kNothing, kTwin, kLinkOut, kLinkIn, kFolder, kPipe, kCount };

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The copy out of KV299.EXE and the component copy, on the FuzzHost's drive C:.
void CopyOutAndInstall(std::string_view bytes) {
  namespace fs = std::filesystem;
  kv::fuzz::FuzzHost& host = kv::fuzz::FuzzHost::Fresh();
  const fs::path c = host.DriveDir('C');
  {
    std::ofstream(c / "KV299.EXE", std::ios::binary);
  }
  fs::resize_file(c / "KV299.EXE", 799999);  // the program part, as a hole
  std::ofstream(c / "KV299.EXE", std::ios::binary | std::ios::app)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  kv::RunContext run = kv::RunContextOn('C');
  kv::StatusBar status;

  // The copy checks the header and the checksum list on its way: a package it
  // refuses is removed again, as a copy that fails is.
  bool refused = false;
  const kv::fuzz::Ending copied = kv::fuzz::RunToEnd([&refused, &run, &status] {
    kv::DrawStartupConsole();
    try {
      kv::CopyReleasePackage(run, status);
    } catch (const kv::PackageFault&) {
      refused = true;
    }
  });
  host.RequireOutsideUntouched();
  if (!copied.returned || refused) {
    if (fs::exists(c / "tobrek.pak")) std::abort();  // a partial or refused package left
    return;
  }
  if (host.ReadHostFile('C', "tobrek.pak") != bytes) std::abort();

  kv::PackageCheck package;
  try {
    package = kv::ReadCheckedPackage(run.package);
  } catch (const kv::PackageFault&) {
    return;
  }

  // The folder as an earlier installation and the host left it.
  fs::create_directory(c / "KV");
  host.WriteHostFile('C', "inside.txt", "a file inside the drive");
  std::map<std::string, Before> before;
  for (std::size_t i = 0; i < package.entries.size(); ++i) {
    const std::string stored = package.entries[i].name.substr(1);
    const std::string upper = kv::dos::UpperCp437(stored);
    if (before.count(upper) != 0) continue;
    const auto kind = static_cast<Before>((i + stored.size() + static_cast<std::size_t>(package.entries[i].size)) %
                                          static_cast<std::size_t>(Before::kCount));
    before[upper] = kind;
    const auto host_name = kv::Cp437ToUtf8(Lower(stored));
    const fs::path place = c / "KV" / host_name;
    switch (kind) {
      case Before::kNothing: break;
      case Before::kTwin: host.WriteHostFile('C', fs::path("KV") / host_name, "the old file"); break;
      case Before::kLinkOut: fs::create_symlink(host.outside() / "secret.txt", place); break;
      case Before::kLinkIn: fs::create_symlink(c / "inside.txt", place); break;
      case Before::kFolder: fs::create_directory(place); break;
      case Before::kPipe: ::mkfifo(place.c_str(), 0600); break;
      case Before::kCount: break;
    }
  }
  fs::create_directory_symlink(host.outside() / "sub", c / "KV" / "INBOUND");

  kv::SetupAnswers answers;
  answers.mainProgram = answers.internetUtilities = answers.htmlSamples = true;
  const kv::TargetDir target = kv::TargetDir::FromSaved("C:\\KV\\");
  kv::fuzz::SilentPages pages;
  bool failed = false;
  kv::fuzz::Ending installed;
  try {
    installed = kv::fuzz::RunToEnd([&] { kv::CopyComponents(run, answers, target, pages); });
  } catch (const kv::PackageFault&) {
    failed = true;
  } catch (const kv::DosError&) {
    failed = true;
  }
  host.RequireOutsideUntouched();
  if (host.ReadHostFile('C', "inside.txt") != "a file inside the drive") std::abort();  // written through a link
  if (!failed && installed.returned) std::abort();  // the copy never returns
  if (failed || !(installed.started || installed.exitStatus == 1)) return;

  // Done: every chosen entry whose place was free or held a plain twin holds the
  // bytes of the last entry of its name copied there (the first of a name stays
  // when it is one the sysop may have edited).
  std::map<std::string, std::string> expected;
  for (std::size_t i = 1; i < package.entries.size(); ++i) {
    const kv::PackageEntry& entry = package.entries[i];
    if (!answers.Installs(entry.name[0])) continue;
    const std::string upper = kv::dos::UpperCp437(entry.name.substr(1));
    const Before kind = before[upper];
    if (kind != Before::kNothing && kind != Before::kTwin) continue;
    if ((kind == Before::kTwin || expected.count(upper) != 0) && kv::KeepsExistingFile(entry.name.substr(1))) {
      if (kind == Before::kTwin) expected[upper] = "the old file";
      continue;
    }
    const auto first = std::find_if(package.entries.begin(), package.entries.end(), [&](const kv::PackageEntry& e) {
      return kv::dos::UpperCp437(e.name) == kv::dos::UpperCp437(entry.name);
    });
    expected[upper] = std::string(bytes.substr(static_cast<std::size_t>(first->offset - 1),
                                               static_cast<std::size_t>(first->size)));
  }
  kv::DosFiles& files = *kv::Sys().files;
  for (const auto& [name, stored] : expected) {
    const kv::FileHandle file = files.Open("C:\\KV\\" + name, kv::OpenMode::kBinary);
    std::string found(static_cast<std::size_t>(files.Length(file)), '\0');
    files.ReadAt(file, 1, found.data(), found.size());
    files.Close(file);
    if (found != stored) std::abort();
  }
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
  kv::RunContext run = kv::RunContextOn('C');
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  drive.WriteHostFile("tobrek.pak", bytes);
  std::filesystem::create_directory(drive.root() / "OUT");
  // The copy out of KV299.EXE (a setup executable written for each input, then the
  // component copy to the finish) is the slowest part by far: it runs for one input in
  // eight, picked by the size, so that the extraction's own checks meet many more
  // packages.
  const bool copyOut = size % 8 == 0;

  kv::PackageCheck package;
  try {
    package = kv::ReadCheckedPackage(run.package);
    // What the check at start keeps: every extraction holds the package to it, as in
    // the program. A list of the wrong size is refused here already.
    run.package.digest = kv::ReadDigestedPackage(run.package.path).digest;
  } catch (const kv::PackageFault&) {
    if (drive.Entries() != std::vector<std::string>{"OUT", "tobrek.pak"}) std::abort();
    if (copyOut) CopyOutAndInstall(bytes);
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
      kv::ExtractPackageEntry(run, entry.name, kOut);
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
  if (copyOut) CopyOutAndInstall(bytes);
  return 0;
}
