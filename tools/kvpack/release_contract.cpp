/*
 * Judges the entries of a release against what the setup program does with them and returns the
 * findings, each either a fault or a warning. Manifest lines and opened packages are first turned
 * into the same ReleaseEntry form by ReleaseEntriesOf, so one set of rules serves both. An entry
 * carries its wording for messages and a function that reads its bytes on demand;
 * CheckReleaseContract calls that function only for the logo. Broken rules come back as findings,
 * while a failed read throws PackError.
 */
#include "release_contract.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>

#include "packer.h"
#include "platform/cp437.h"
#include "platform/dos_names.h"

namespace kv::pack {

namespace {

// Both sides of an entry name comparison go through this, so 0a.txt and 0A.TXT count as one name.
std::string Upper(std::string_view name) { return dos::UpperCp437(name); }

// The leading 0 is the component digit, and the number is not padded: 7 gives 0KVSWERRS.7.
std::string WarningEntryName(int number) { return "0KVSWERRS." + std::to_string(number); }

// The first entry of `name` (in any case), as the setup program looks entries up.
std::optional<std::size_t> FindEntry(const std::vector<ReleaseEntry>& entries, std::string_view name) {
  const std::string wanted = Upper(name);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (Upper(entries[i].name) == wanted) return i;
  }
  return std::nullopt;
}

// What a file of this name in the installation directory would meet there, if anything.
std::optional<std::string> CollisionOf(std::string_view fileName) {
  // Takes the name without its component digit. The subdirectory names are compared as they stand,
  // so their table must hold them in upper case; work file names are raised here.
  const std::string name = Upper(fileName);
  for (const std::string_view subdirectory : kInstallationSubdirectories) {
    if (name == subdirectory)
      return "the subdirectory " + std::string(subdirectory) + " the setup makes in the installation directory";
  }
  for (const WorkFile& work : kWorkFiles) {
    const bool anyExtension = work.name.ends_with(".*");
    const std::string stem = Upper(anyExtension ? work.name.substr(0, work.name.size() - 2) : work.name);
    // A work file ending in ".*" claims its stem with whatever extension: for a table name A.*,
    // both A.TXT and a bare A collide, since find gives npos when there is no dot and substr then
    // keeps the whole name. AB.TXT does not.
    const bool same = anyExtension ? name.substr(0, name.find('.')) == stem : name == stem;
    if (same) return "the setup's work file " + Upper(work.name) + ", " + std::string(work.what);
  }
  return std::nullopt;
}

bool IsInstalledComponent(std::string_view name) { return !name.empty() && name[0] >= '1' && name[0] <= '3'; }

// `size` bytes of `file` from 0-based `offset`; PackError when they cannot be read.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file, std::int64_t offset, std::int64_t size) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (in) in.seekg(offset);
  if (in) in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  // A short read counts as failure, so a caller never gets a partly filled buffer. The message
  // gives the position counted from 1, hence the added one.
  if (!in || in.gcount() != static_cast<std::streamsize>(size))
    throw PackError(file.string() + ": cannot read " + std::to_string(size) + " bytes at byte " + std::to_string(offset + 1));
  return bytes;
}

}  // namespace

std::vector<ReleaseEntry> ReleaseEntriesOf(const std::vector<ManifestEntry>& entries, const std::string& manifestName) {
  std::vector<ReleaseEntry> release;
  for (const ManifestEntry& entry : entries) {
    const std::string line = std::to_string(entry.line);
    ReleaseEntry named{entry.name, manifestName + ":" + line + ": entry " + entry.name, entry.name + " on line " + line,
                       {}};
    // A file that cannot be read is its line's fault already; the entry still counts.
    if (entry.fileReadable) named.bytes = [file = entry.file, size = entry.size] { return ReadBytes(file, 0, size); };
    release.push_back(std::move(named));
  }
  return release;
}

std::vector<ReleaseEntry> ReleaseEntriesOf(const OpenedPackage& package) {
  std::vector<ReleaseEntry> release;
  for (std::size_t i = 0; i < package.check.entries.size(); ++i) {
    const PackageEntry& entry = package.check.entries[i];
    // Only the label is converted to UTF-8; the name keeps its stored bytes, which the lookups
    // compare.
    const std::string label = "entry " + std::to_string(i + 1) + " (" + Cp437ToUtf8(entry.name) + ")";
    // Entry offsets count from 1 and ReadBytes from 0: with a package start of 0, an entry at 4000
    // is read from offset 3999. The file is opened anew at each call, so it must still be in place
    // then.
    release.push_back({entry.name, package.path.string() + ": " + label, label,
                       [path = package.path, at = package.start + entry.offset - 1, size = entry.size] {
                         return ReadBytes(path, at, size);
                       }});
  }
  return release;
}

std::string DescribeStartupError(const StartupErrorText& error) {
  std::string text = "start-up error " + std::to_string(error.code) + " (\"" + std::string(error.error) +
                     "\"): " + std::string(error.cause);
  if (!error.change.empty()) text += "; " + std::string(error.change);
  return text;
}

std::string DescribeCut(const GifLayout& layout) {
  char text[160];
  std::snprintf(text, sizeof text,
                "the image, %d x %d at %d,%d, reaches past the %d x %d screen; the setup program shows only the part "
                "on it",
                layout.width, layout.height, layout.left, layout.top, kGifScreenWidth, kGifScreenHeight);
  return text;
}

std::optional<std::string> SignatureWarning(std::span<const std::uint8_t> bytes) {
  // The view is cut to the bytes there are, so a file shorter than six bytes simply fails to match
  // and gets the warning.
  const std::string_view start(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 6));
  if (start == "GIF87a" || start == "GIF89a") return std::nullopt;
  return std::string("the file does not begin with GIF87a or GIF89a, the signature of a GIF picture (the setup "
                     "program reads it all the same)");
}

namespace {

// Counts the pixels the picture draws on the screen in colour 0.
class ColourZeroCount final : public PixelPlotter {
 public:
  void Plot(int, int, std::uint8_t index) override { pixels += index == 0 ? 1 : 0; }
  long pixels = 0;
};

}  // namespace

std::optional<std::string> ColourZeroWarning(std::span<const std::uint8_t> bytes, const GifLayout& layout) {
  // Must come before the palette is read and the image decoded: both rely on a layout without
  // error, and colour 0 exists only when the palette has entries.
  if (layout.error != GifLayoutError::kNone || layout.paletteEntries == 0) return std::nullopt;
  const auto red = layout.palette[0], green = layout.palette[1], blue = layout.palette[2];
  // A black colour 0 looks the same either way, so the picture need not be decoded.
  if (red == 0 && green == 0 && blue == 0) return std::nullopt;
  ColourZeroCount count;
  DecodeGifImage(bytes, layout, count);
  if (count.pixels == 0) return std::nullopt;
  char text[200];
  std::snprintf(text, sizeof text,
                "colour 0 of the picture is %d,%d,%d, not black, and %ld pixels use it; the setup program shows "
                "colour 0 black (it is the logo's transparent colour)",
                red, green, blue, count.pixels);
  return text;
}

std::vector<ContractFinding> CheckLogo(std::span<const std::uint8_t> bytes, std::string_view where) {
  std::vector<ContractFinding> findings;
  const GifLayout layout = ReadGifLayout(bytes);
  // A layout error and a cut image exclude each other, since the measurements mean something only
  // when the layout was read. The signature is looked at in both cases, so a broken file can yield
  // a fault and a warning together.
  if (const StartupErrorText* error = StartupErrorOf(layout.error)) {
    findings.push_back({true, std::string(where) + ": the setup program would stop with " + DescribeStartupError(*error)});
  } else if (!GifImageFitsScreen(layout)) {
    findings.push_back({false, std::string(where) + ": " + DescribeCut(layout)});
  }
  if (const auto warning = SignatureWarning(bytes)) findings.push_back({false, std::string(where) + ": " + *warning});
  if (const auto warning = ColourZeroWarning(bytes, layout)) {
    findings.push_back({false, std::string(where) + ": " + *warning});
  }
  return findings;
}

// Findings come in entry order, then the missing required entries, then the missing warning texts.
// Those last two have no entry to point at, so they are worded with `release`.
std::vector<ContractFinding> CheckReleaseContract(std::string_view release, const std::vector<ReleaseEntry>& entries) {
  std::vector<ContractFinding> findings;
  const auto fault = [&findings](std::string text) { findings.push_back({true, std::move(text)}); };

  // The first row of kRequiredEntries must stay the logo: the check of its picture and the advice
  // about the first entry both rest on it. Of several entries with that name only the first is
  // checked as a picture.
  const std::optional<std::size_t> logo = FindEntry(entries, kRequiredEntries[0].name);
  std::vector<std::string> names;
  for (const ReleaseEntry& entry : entries) names.push_back(entry.name);
  const auto shared = SharedFileNames(names);

  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ReleaseEntry& entry = entries[i];
    // An empty name is given '?', which lies above '3' and so lands in the fault below; the
    // substr(1) further down therefore always has a digit to drop.
    const char digit = entry.name.empty() ? '?' : entry.name[0];
    if (digit < '0' || digit > '3') {
      fault(entry.where + ": component " + std::string(1, digit) +
            " is none of 0 to 3; the setup program never installs it");
    } else if (digit != '0') {
      // The component copy takes the entries from the second on: the first is the
      // logo's place.
      if (i == 0) {
        fault(entry.where + ": the first entry is of component " + std::string(1, digit) +
              ", but the setup program installs components from the second entry on and never installs the "
              "first; put an entry of component 0 (the logo " + std::string(kRequiredEntries[0].name) + ") first");
      }
      // Files are installed without their component digit, so 1A.TXT is tested as A.TXT.
      if (const auto collision = CollisionOf(std::string_view(entry.name).substr(1)))
        fault(entry.where + ": installed, it would collide with " + *collision);
    }
    // When there is no logo the optional equals no index, and its absence is reported by the
    // required entries below. A read that fails here throws and ends the whole check.
    if (logo == i && entry.bytes) {
      for (ContractFinding& finding : CheckLogo(entry.bytes(), entry.where)) findings.push_back(std::move(finding));
    }
    // Each pair is reported once, at its later entry. 1A.TXT with 2a.txt is a fault, because one
    // would overwrite the other; 0A.TXT with 1a.txt is only a warning.
    for (const auto& [first, second] : shared) {
      if (second != i) continue;
      // Components 1 to 3 all go into the installation directory; component 0 never does.
      const bool bothInstalled = IsInstalledComponent(entries[first].name) && IsInstalledComponent(entry.name);
      if (bothInstalled) {
        fault(entry.where + " has the file name of " + entries[first].mention +
              "; both are installed into the installation directory, where the later replaces the earlier");
      } else {
        findings.push_back({false, entry.where + " has the file name of " + entries[first].mention +
                                       "; the two cannot be extracted into one folder"});
      }
    }
  }

  for (const RequiredEntry& required : kRequiredEntries) {
    if (!FindEntry(entries, required.name))
      fault(std::string(release) + ": no entry " + std::string(required.name) + ", " + std::string(required.why));
  }
  for (const WarningText& warning : kWarningTexts) {
    const std::string name = WarningEntryName(warning.number);
    if (!FindEntry(entries, name)) {
      fault(std::string(release) + ": no entry " + name + ", the warning text of finding " +
            std::to_string(warning.number) + " (" + std::string(warning.finding) +
            "); an upgrade that finds it would end in the release-file error");
    }
  }
  return findings;
}

}  // namespace kv::pack
