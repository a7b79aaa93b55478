// The kvpack manifest on any text, its files in a real folder beside it (the input's
// files, a case twin, a link in the folder and one out of it, a named pipe, a folder):
// the manifest is either refused naming its line, or its entries are the files it
// names with their sizes; the release contract judges them as it judges the package
// built from them, which the package checks pass and which unpacks to the same bytes.
//
// The input: the manifest, then the files TOBREK.GIF, KVUPD.EXE, KV.EXE, a, b and
// kvswerrs.1, split at "\0\0".
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "fuzz_host.h"
#include "kvpack/packer.h"
#include "kvpack/release_contract.h"
#include "package/checksum_list.h"

namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 6> kFiles = {"TOBREK.GIF", "KVUPD.EXE", "KV.EXE", "a", "b", "kvswerrs.1"};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::pair<std::size_t, std::size_t> Count(const std::vector<kv::pack::ContractFinding>& findings) {
  const auto faults = static_cast<std::size_t>(
      std::count_if(findings.begin(), findings.end(), [](const kv::pack::ContractFinding& f) { return f.fault; }));
  return {faults, findings.size() - faults};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kv::fuzz::FuzzHost& host = kv::fuzz::FuzzHost::Fresh();
  const fs::path base = host.DriveDir('C');
  const std::vector<std::string_view> parts =
      kv::fuzz::SplitInput(std::string_view(reinterpret_cast<const char*>(data), size), 1 + kFiles.size());
  for (std::size_t i = 1; i < parts.size(); ++i) host.WriteHostFile('C', kFiles[i - 1], parts[i]);
  host.WriteHostFile('C', "A", "the twin of a");
  fs::create_symlink("a", base / "l");
  fs::create_symlink(host.outside() / "secret.txt", base / "out");
  ::mkfifo((base / "p").c_str(), 0600);
  fs::create_directory(base / "dir");

  std::vector<kv::pack::ManifestEntry> entries;
  try {
    entries = kv::pack::ParseManifest(std::string_view(reinterpret_cast<const char*>(data), parts[0].size()), base,
                                      "manifest.txt");
  } catch (const kv::pack::PackError& error) {
    if (std::string_view(error.what()).find("manifest.txt") == std::string_view::npos) std::abort();
    host.RequireOutsideUntouched();
    return 0;
  }
  for (const kv::pack::ManifestEntry& entry : entries) {
    if (entry.name.size() < 2 || entry.name[0] < '0' || entry.name[0] > '9') std::abort();
    if (!fs::is_regular_file(entry.file) || static_cast<std::int64_t>(fs::file_size(entry.file)) != entry.size)
      std::abort();
  }
  const auto manifestFindings =
      Count(kv::pack::CheckReleaseContract("manifest.txt", kv::pack::ReleaseEntriesOf(entries, "manifest.txt")));

  const fs::path out = host.DriveDir('D') / "out.pak";
  try {
    kv::pack::CheckPackageHeaderOf(entries, out);
  } catch (const kv::pack::PackError&) {
    if (fs::exists(out)) std::abort();
    host.RequireOutsideUntouched();
    return 0;
  }
  kv::pack::BuildPackage(entries, out);
  const kv::pack::OpenedPackage opened = kv::pack::OpenPackage(out);
  if (kv::pack::FindPackageFault(opened)) std::abort();  // the tool built what its own check refuses
  if (Count(kv::pack::CheckReleaseContract("out.pak", kv::pack::ReleaseEntriesOf(opened))) != manifestFindings)
    std::abort();  // the contract judges the package otherwise than its manifest

  std::vector<std::string> names;
  for (const kv::pack::ManifestEntry& entry : entries) names.push_back(entry.name);
  const fs::path unpacked = host.DriveDir('D') / "x";
  fs::create_directory(unpacked);
  try {
    const std::vector<fs::path> written = kv::pack::ExtractEntries(out, unpacked, {});
    if (!kv::pack::SharedFileNames(names).empty()) std::abort();  // two entries written to one file
    std::vector<std::string> stored, source;
    for (const fs::path& path : written) {
      if (path.parent_path() != unpacked) std::abort();  // written outside the folder asked for
      // The checksum list is kvpack's own entry, in no manifest.
      if (path.filename() == kv::kChecksumListName.substr(1)) continue;
      stored.push_back(ReadAll(path));
    }
    for (const kv::pack::ManifestEntry& entry : entries) source.push_back(ReadAll(entry.file));
    std::sort(stored.begin(), stored.end());
    std::sort(source.begin(), source.end());
    if (stored != source) std::abort();
  } catch (const kv::pack::PackError&) {
    if (kv::pack::SharedFileNames(names).empty()) std::abort();
  }
  host.RequireOutsideUntouched();
  return 0;
}
