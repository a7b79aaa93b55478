#pragma once
// Building, checking and unpacking release packages on the host. A package given to
// these functions is outside input: its header decides nothing about where we write
// or how far we read until CheckPackage has accepted it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pack_error.h"
#include "pack_values.h"
#include "package/package_format.h"

namespace kv::pack {

inline constexpr std::string_view kBanner = "Korvane INSTALL file, made by the Korvane Team";


// A manifest read line by line to its end, so that every fault of every line is
// named: the entries its lines name (in line order, those whose file cannot be read
// included, so that nothing calls them missing), and each fault worded with
// `manifestName` and the line ("manifest.txt:7: ..."). Faults: a bad line, a file
// name that is not ASCII or not DOS 8.3, the checksum list's name, a repeated entry
// name, a missing or unreadable file.
struct ManifestReading {
  std::vector<ManifestEntry> entries;
  std::vector<std::string> faults;
};
ManifestReading ReadManifestLines(std::string_view text, const std::filesystem::path& baseDir,
                                  const std::string& manifestName);
ManifestReading ReadManifestFile(const std::filesystem::path& manifest);

// Refuses, naming `manifestName` and the line that overflows, a manifest of sound
// lines that holds no entry, more than 255 entries or a header list longer than 1024
// characters.
void CheckManifestLayout(const std::vector<ManifestEntry>& entries, const std::string& manifestName);

// The entries of a manifest whose lines are all sound and fit the header; otherwise a
// PackError whose text is the faults of its lines, one a line, or the layout's.
std::vector<ManifestEntry> ParseManifest(std::string_view text, const std::filesystem::path& baseDir,
                                         const std::string& manifestName);
std::vector<ManifestEntry> ReadManifest(const std::filesystem::path& manifest);

// Called now and then while bytes are written; may throw to abandon the work.
using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

// The header `entries` would get, through the setup program's own header check
// (CheckPackage) and the header's limits; throws PackError naming `out` and the first
// fault. Writes nothing. BuildPackage runs it first.
void CheckPackageHeaderOf(const std::vector<ManifestEntry>& entries, const std::filesystem::path& out);

// Writes the package of `entries` to `out`: header, zero bytes up to position 3999,
// the first file at 4000 and one spare zero byte after every file but the last; the
// last is the checksum list of the others (package/checksum_list.h), which the
// header must have room for. `out` appears only when complete; on any failure an
// earlier `out` stays as it was.
void BuildPackage(const std::vector<ManifestEntry>& entries, const std::filesystem::path& out,
                  const Progress& progress = {});

// The setup executable: `program`, zero bytes up to position 799,999, then the
// package, with the execute bits set; the program's mark is stamped with the digest
// of the package's header and checksum list (startup/setup_program_mark.h). Refuses a
// program of 800,000 bytes or more, one that is not the setup program
// (NotTheSetupProgram), a package that CheckPackage rejects and one whose checksum
// list is not of the size its entries make.
void BuildSetupExecutable(const std::filesystem::path& program, const std::filesystem::path& package,
                          const std::filesystem::path& out);

// True when `path` names a setup executable (its name ends in ".EXE" in any case),
// whose package starts at position 800,000.
bool IsSetupExecutableName(const std::filesystem::path& path);

// Opens a package file, or the package inside a setup executable, with its header read
// and checked. Throws PackError when the file cannot be read or is too short for a header.
OpenedPackage OpenPackage(const std::filesystem::path& path);

// The first fault of a package: any rule of CheckPackage, then the packing rule (first
// file at 4000, one spare zero byte between files, the package ending with the last
// file's last byte, the next free position right after it plus the spare, zero bytes
// 3143..3999), then its checksum list when it has one (a broken list, the first
// entry that does not match). Nothing when the package is sound.
std::optional<std::string> FindPackageFault(const OpenedPackage& package);

// Pairs of entries (indexes into `names`, the earlier first) that carry the same file
// name in different components, such as 0A.TXT and 1a.txt: unpacked into one folder
// they would be one file. Names are compared without regard to case.
std::vector<std::pair<std::size_t, std::size_t>> SharedFileNames(const std::vector<std::string>& names);

// Writes the named entries (all when `names` is empty; names matched without regard
// to case, the first entry of a name winning as in the setup program) into `dir`
// under their stored names, in UTF-8 on the host. Refuses before writing anything a
// package that CheckPackage rejects, a name it does not hold, and two of the chosen
// entries that share a file name (naming both). Returns the paths written.
std::vector<std::filesystem::path> ExtractEntries(const std::filesystem::path& package,
                                                  const std::filesystem::path& dir,
                                                  const std::vector<std::string>& names);

}  // namespace kv::pack
