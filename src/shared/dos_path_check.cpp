/*
 * Resolves a path text into a drive and plain 8.3 names, and then looks at what the drive holds
 * there. ResolvePathText does the text part; ResolveInstallDir adds the depth limit and gives the
 * TargetDir that InspectDirectoryPlace takes, which resolves it once more to get at its levels.
 * Faults come back as words in the result, for the caller to show, instead of as exceptions. The
 * text part still asks DOS for the current drive and, for a relative path, for a current
 * directory, which can mean switching drives for a moment.
 */
#include "shared/dos_path_check.h"

#include <algorithm>

#include "platform/dos_devices.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/dos/dos_paths.h"
#include "platform/service_point.h"

namespace kv {

namespace {

bool IsSeparator(char ch) { return ch == '\\' || ch == '/'; }

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The character in words, for a name DOS refuses because of it.
std::string CharacterWords(unsigned char ch) {
  if (ch == ' ') return "a blank";
  if (ch < 0x20 || ch == 0x7F) return "a control character";
  return "the character " + Quoted(std::string(1, static_cast<char>(ch)));
}

// Why `level` is no plain 8.3 name; empty when it is one.
std::string NameFault(std::string_view level) {
  // ParseName alone decides whether the name is good; the code below only finds words for a
  // refusal. Its last return is reached by elimination, so a new rule in ParseName would need its
  // own test ahead of it.
  if (dos::ParseName(level)) return {};
  const std::string name = Quoted(level);
  for (const char c : level) {
    const auto ch = static_cast<unsigned char>(c);
    // Dots are passed over here and judged by position below. Bad characters come first, so a name
    // that is both too long and holds a blank is reported for the blank.
    if (ch != '.' && !dos::IsNameCharacter(ch)) return name + " holds " + CharacterWords(ch) + ", which DOS does not allow in a name";
  }
  // Split at the first dot: "A.B.C" has the base "A" and the extension "B.C", whose own dot gives
  // it away as a second one.
  const std::size_t dot = level.find('.');
  const std::string_view base = level.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : level.substr(dot + 1);
  if (base.empty()) return name + " has no name before its dot";
  if (ext.find('.') != std::string_view::npos) return name + " holds more than one dot";
  if (base.size() > 8) {
    return name + " has more than 8 characters" + (dot == std::string_view::npos ? "" : " before its dot") +
           " (a DOS name has at most 8, then a dot and at most 3 more)";
  }
  return name + " has more than 3 characters after its dot (a DOS name has at most 8, then a dot and at most 3 more)";
}

// The levels of "C:\KV\X" below its drive: {"KV", "X"}.
std::vector<std::string> LevelsOf(std::string_view directory) {
  std::vector<std::string> levels;
  // Skips a drive such as "C:" when there is one, so the text may come with or without it.
  std::size_t start = directory.size() >= 2 && directory[1] == ':' ? 2 : 0;
  while (start < directory.size()) {
    while (start < directory.size() && IsSeparator(directory[start])) ++start;
    std::size_t end = start;
    while (end < directory.size() && !IsSeparator(directory[end])) ++end;
    // Runs of separators and one at the end give no empty level, so "C:\" yields an empty list.
    if (end > start) levels.emplace_back(directory.substr(start, end - start));
    start = end;
  }
  return levels;
}

// The current directory of `drive`, which DOS keeps for every drive; the root of a
// drive that is not mapped (the check of the drive itself comes later, and says so).
std::vector<std::string> CurrentLevelsOf(DosFiles& files, int drive) {
  const std::string current = files.CurrentDrive();
  // The current drive can be asked directly, without any change of drive.
  if (dos::ParseDriveSpec(current) == drive) return LevelsOf(files.CurrentDirectory());
  try {
    // CurrentDirectory takes no drive, so the other drive is made current just long enough to ask
    // it. The former drive is set again before returning, because relative paths elsewhere depend
    // on it.
    files.ChangeDrive(dos::DriveName(drive));
  } catch (const DosError&) {
    return {};
  }
  const std::vector<std::string> levels = LevelsOf(files.CurrentDirectory());
  files.ChangeDrive(current);
  return levels;
}

// "D:" for a drive's root, "D:\KV" below it: a directory as messages name it.
std::string DirectoryWords(int drive, const std::vector<std::string>& levels) {
  return levels.empty() ? dos::DriveName(drive) : dos::JoinPath(drive, levels);
}

}  // namespace

std::string ResolvedDosPath::Text() const { return dos::JoinPath(drive, levels); }

// Drops the two characters of the drive: "C:\KV" gives "\KV".
std::string ResolvedDosPath::FromRoot() const { return Text().substr(2); }

bool ResolvedDosPath::SameAs(const ResolvedDosPath& other) const {
  // Compares the texts only, without looking at the disk. Both paths must already be resolved, or
  // two spellings of one directory would count as different.
  return drive == other.drive && dos::UpperCp437(Text()) == dos::UpperCp437(other.Text());
}

PathText ResolvePathText(std::string_view text) {
  DosFiles& files = *Sys().files;
  dos::DriveAndRest split;
  try {
    // A text without a drive letter gets the current drive.
    split = dos::SplitDrive(text, dos::ParseDriveSpec(files.CurrentDrive()));
  } catch (const DosError&) {
    return {std::nullopt, Quoted(text.substr(0, 2)) + " names no drive (a drive is a letter from A to Z and a colon)"};
  }
  const std::string_view rest = split.rest;
  // Looks at the part after the drive, comparing each character with the one before it, hence the
  // start at 1. A mixed pair such as "\/" counts as an empty level too, while a single separator
  // at the end passes.
  for (std::size_t i = 1; i < rest.size(); ++i) {
    if (IsSeparator(rest[i]) && IsSeparator(rest[i - 1])) return {std::nullopt, "it has an empty level (two backslashes in a row)"};
  }
  const bool absolute = !rest.empty() && IsSeparator(rest.front());
  dos::DosPath resolved;
  try {
    // The current directory is asked for only when the path does not start with a separator, so an
    // absolute path causes no change of drive. "C:\A\..\.." is refused: the first \"..\" returns
    // to the root and the second would leave it.
    resolved = dos::ResolvePath(text, split.drive, rest, absolute ? std::vector<std::string>{} : CurrentLevelsOf(files, split.drive));
  } catch (const DosError&) {
    return {std::nullopt, "its \"..\" leads above the root of drive " + dos::DriveName(split.drive)};
  }
  ResolvedDosPath path;
  path.drive = split.drive;
  for (const std::string& level : resolved.parts) {
    if (const std::string fault = NameFault(level); !fault.empty()) return {std::nullopt, fault};
    // ParseName must have a result here, since NameFault was empty; the order of these two checks
    // is what allows the dereference.
    const std::string_view device = dos::DeviceNameOf(*dos::ParseName(level));
    if (!device.empty()) {
      return {std::nullopt, Quoted(level) + " is the name of the DOS device " + std::string(device) +
                                ", which no file or directory can have"};
    }
    path.levels.push_back(dos::NewEntryName(level));
  }
  return {std::move(path), {}};
}

InstallDirText ResolveInstallDir(std::string_view text) {
  // Tested first because an empty text has no leading separator and would otherwise be treated as
  // relative to the current directory.
  if (text.empty()) return {std::nullopt, "it names no directory"};
  PathText resolved = ResolvePathText(text);
  if (!resolved.path) return {std::nullopt, std::move(resolved.fault)};
  const ResolvedDosPath& path = *resolved.path;
  // The longest entry by characters, which is what the limit counts, not the one with the most
  // levels.
  const auto deepest = std::max_element(kSubdirectories.begin(), kSubdirectories.end(),
                                        [](std::string_view a, std::string_view b) { return a.size() < b.size(); });
  // The root already is a backslash and must not get a second one. For C:\KV this is "\KV\", 4
  // characters, so a subdirectory named QUEUE would bring the length to 9.
  const std::string below = path.levels.empty() ? "\\" : path.FromRoot() + "\\";
  const std::size_t length = below.size() + deepest->size();
  if (length > kMaxDosDirectoryLength) {
    return {std::nullopt, "it is too deep for DOS, which holds at most " + std::to_string(kMaxDosDirectoryLength) +
                              " characters of a directory's path after the drive: its subdirectory " +
                              std::string(*deepest) + " would take " + std::to_string(length)};
  }
  // The text of a root already ends in a backslash, so one is added only below it.
  return {TargetDir::FromSaved(path.levels.empty() ? path.Text() : path.Text() + "\\"), {}};
}

DirectoryPlace InspectDirectoryPlace(const TargetDir& dir) {
  DosFiles& files = *Sys().files;
  DirectoryPlace place;
  // A text fault is reported as something in the way, with no drive touched beyond what resolving
  // needs.
  const PathText resolved = ResolvePathText(dir.WithBackslash());
  if (!resolved.path) {
    place.fault = DirectoryPlace::Fault::kInTheWay;
    place.what = dir.WithoutBackslash() + " is no directory: " + resolved.fault;
    place.where = dir.WithoutBackslash();
    return place;
  }
  const ResolvedDosPath& path = *resolved.path;
  const std::string drive = dos::DriveName(path.drive);
  // The root stands for the drive. Without this test, each level on an unavailable drive would
  // merely look missing.
  if (!files.IsDirectory(drive + "\\")) {
    place.fault = DirectoryPlace::Fault::kNoDrive;
    place.what = "drive " + drive + " is not available";
    place.where = drive;
    return place;
  }
  // The levels of the deepest directory found so far; empty means the root.
  std::vector<std::string> existing;
  // Walks down from the root and stops at the first level that is no directory. For C:\A\B\C with
  // only C:\A there, existing ends as {"A"} and missingLevels as C:\A\B and C:\A\B\C.
  for (std::size_t i = 0; i < path.levels.size(); ++i) {
    std::vector<std::string> levels(path.levels.begin(), path.levels.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    const std::string level = dos::JoinPath(path.drive, levels);
    if (files.IsDirectory(level)) {
      existing = std::move(levels);
      continue;
    }
    bool somethingThere = files.Exists(level);
    if (!somethingThere) {
      try {
        // Called only to see whether it throws: a DosError is taken to mean that nothing has this
        // name, so the level can still be made.
        files.HostPathOf(level);
        somethingThere = true;  // an entry DOS opens but does not find: no directory either
      } catch (const DosError&) {
      }
    }
    if (somethingThere) {
      place.fault = DirectoryPlace::Fault::kInTheWay;
      place.what = level + " is a file, not a directory";
      place.where = level;
      // Returns with exists false and missingLevels empty, so an empty list alone does not show
      // that the directory is there; the fault must be looked at as well.
      return place;
    }
    // Nothing below a missing level can exist.
    for (std::size_t j = i; j < path.levels.size(); ++j) {
      place.missingLevels.push_back(
          dos::JoinPath(path.drive, {path.levels.begin(), path.levels.begin() + static_cast<std::ptrdiff_t>(j) + 1}));
    }
    break;
  }
  // A root has no levels to miss and so counts as existing. The flag is set before the write
  // check, so a directory can both exist and carry kNotWritable.
  place.exists = place.missingLevels.empty();
  const std::string deepestExisting = dos::JoinPath(path.drive, existing);
  try {
    // Asked of the deepest existing directory, since that is where the first missing level would
    // be made, or where the files go when nothing is missing.
    files.RequireWritableDirectory(deepestExisting);
  } catch (const DosError& error) {
    place.fault = DirectoryPlace::Fault::kNotWritable;
    place.where = DirectoryWords(path.drive, existing);
    place.reason = error.reason();
    place.what = "the directory " + place.where + " cannot be written to (" + place.reason + ")";
  }
  return place;
}

}  // namespace kv
