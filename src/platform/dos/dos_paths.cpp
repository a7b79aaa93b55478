// DOS paths as text: drives, components, "." and "..".
#include "platform/dos/dos_paths.h"

#include <optional>

#include "platform/dos_error.h"

namespace kv::dos {

namespace {

bool IsSeparator(char ch) { return ch == '\\' || ch == '/'; }

int DriveOfLetter(char letter) {
  // Upper-casing first lets "c:" and "C:" give the same index, 2. The result is -1 for anything
  // outside A to Z.
  const auto upper = UpperCp437(static_cast<std::uint8_t>(letter));
  return upper >= 'A' && upper <= 'Z' ? upper - 'A' : -1;
}

}  // namespace

std::string DriveName(int drive) { return std::string(1, static_cast<char>('A' + drive)) + ":"; }

DriveAndRest SplitDrive(std::string_view path, int currentDrive) {
  // The length is tested before the colon is looked at, so an empty or one-character path stays on
  // the current drive. "C:KV" gives drive 2 and "KV", still relative.
  if (path.size() < 2 || path[1] != ':') return {currentDrive, path};
  const int drive = DriveOfLetter(path[0]);
  if (drive < 0) throw DosError(DosErrorCode::kInvalidDrive, std::string(path), "invalid drive");
  return {drive, path.substr(2)};
}

int ParseDriveSpec(std::string_view drive) {
  const bool wellFormed = !drive.empty() && drive.size() <= 2 && (drive.size() == 1 || drive[1] == ':');
  // The letter is read only from a well-formed spec, so an empty one never has its first character
  // touched.
  const int index = wellFormed ? DriveOfLetter(drive[0]) : -1;
  if (index < 0) throw DosError(DosErrorCode::kInvalidDrive, std::string(drive), "invalid drive");
  return index;
}

DosPath ResolvePath(std::string_view given, int drive, std::string_view rest,
                    const std::vector<std::string>& currentDirectory) {
  DosPath result;
  result.drive = drive;
  const bool absolute = !rest.empty() && IsSeparator(rest.front());
  // A relative path starts from a copy of the current directory, which ".." can then shorten. From
  // KV, "..\DATA\" starts as KV, drops it, adds DATA, and ends as "C:\DATA" with namesFolder set.
  if (!absolute) result.parts = currentDirectory;
  result.namesFolder = rest.empty() || IsSeparator(rest.back());
  std::size_t start = absolute ? 1 : 0;
  // `<=` lets the empty piece after a trailing separator, or an empty `rest`, be seen once as the
  // last part. After the last part `start` is size + 1, which ends the loop.
  while (start <= rest.size()) {
    std::size_t end = start;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::string_view part = rest.substr(start, end - start);
    const bool last = end >= rest.size();
    start = end + 1;
    if (part.empty()) {
      if (last) break;  // a trailing separator: "C:\KV\" is the folder
      throw DosError(DosErrorCode::kPathNotFound, std::string(given), "path not found");
    }
    if (last) result.namesFolder = result.namesFolder || part == "." || part == "..";
    if (part == ".") continue;
    if (part == "..") {
      // Checked before pop_back, which must not be called on an empty vector.
      if (result.parts.empty()) {
        throw DosError(DosErrorCode::kPathNotFound, std::string(given), "path leads above the root of the drive");
      }
      result.parts.pop_back();
      continue;
    }
    result.parts.emplace_back(part);
  }
  // Built after the dots are applied, so it shows the resolved path, while the errors above name
  // the path as given.
  result.text = JoinPath(drive, result.parts);
  return result;
}

std::string JoinPath(int drive, const std::vector<std::string>& parts) {
  // The root's backslash is already here, so separators go only between parts and an empty list
  // gives "C:\".
  std::string text = DriveName(drive) + "\\";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += '\\';
    text += parts[i];
  }
  return text;
}

NameFields ComponentFields(const DosPath& path, std::size_t index) {
  // `at` throws std::out_of_range for an index past the last component, so the root, which has no
  // parts, has no fields to ask for.
  if (const std::optional<NameFields> fields = ParseName(path.parts.at(index))) return *fields;
  // DOS looks for a folder on the way and does not find one; only the last name is
  // judged as a name.
  if (index + 1 < path.parts.size()) throw DosError(DosErrorCode::kPathNotFound, path.text, "path not found");
  throw DosError(DosErrorCode::kBadFileName, path.text,
                 "not a valid DOS name (at most 8 characters, a dot and 3 more, none of \"*+,/:;<=>?[\\]|)");
}

std::string NewEntryName(std::string_view component) {
  if (!component.empty() && component.back() == '.') component.remove_suffix(1);
  return std::string(component);
}

}  // namespace kv::dos
