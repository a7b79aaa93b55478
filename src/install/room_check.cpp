/*
 * Adds up what the chosen package entries would write to the target, compares that with the
 * drive's free space and words the shortage if there is one. The check only reads the entry list
 * and the lengths of existing files.
 */
#include "install/room_check.h"

#include <algorithm>
#include <vector>

#include "package/extract_entry.h"
#include "package/package_reader.h"
#include "platform/dos_file_guards.h"
#include "platform/dos_files.h"
#include "platform/service_point.h"

namespace kv {

namespace {

std::int64_t LengthOf(DosFiles& files, const std::string& path) {
  OpenDosFile file(files, path, OpenMode::kBinary);
  const std::int64_t length = files.Length(file.get());
  file.Close();
  return length;
}

// "12,345,678": a figure a user reads at a glance.
std::string Grouped(std::int64_t value) {
  std::string digits = std::to_string(value);
  // Works from the right, so an insertion never shifts a place still to come: 12345678 gets commas
  // at 5, then 2.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

std::string DriveOf(DosFiles& files, const TargetDir& target) {
  const std::string& dir = target.WithBackslash();
  // A directory without a drive letter lies on the current drive.
  if (dir.size() >= 2 && dir[1] == ':') return dir.substr(0, 2);
  return files.CurrentDrive();
}

}  // namespace

std::optional<RoomShortage> CheckRoomFor(const SetupAnswers& answers, const TargetDir& target) {
  DosFiles& files = *Sys().files;
  const std::vector<PackageEntry> entries = ReadCheckedPackage().entries;
  std::int64_t written = 0;
  std::int64_t largest = 0;
  for (std::size_t i = 1; i < entries.size(); ++i) {
    const PackageEntry& entry = entries[i];
    // The first character of an entry's name is its component; the file's own name starts after
    // it.
    if (!answers.Installs(entry.name.front())) continue;
    const std::string storedName = entry.name.substr(1);
    const std::string destination = target.Path(storedName);
    if (files.Exists(destination)) {
      if (KeepsExistingFile(storedName)) continue;
      written -= LengthOf(files, destination);
    }
    written += entry.size;
    largest = std::max(largest, entry.size);
  }
  // Larger old files can push the sum below zero, yet they give no room before the first temporary
  // copy: 500 bytes replacing 900 count as 0 + 500.
  const std::int64_t needed = std::max<std::int64_t>(written, 0) + largest;
  const std::string drive = DriveOf(files, target);
  const std::int64_t free = files.FreeSpace(drive);
  if (free >= needed) return std::nullopt;
  return RoomShortage{drive, needed, free};
}

std::string RoomShortageMessage(const RoomShortage& shortage) {
  return "There is not enough room on drive " + shortage.drive + " for the installation: it needs " +
         Grouped(shortage.needed) + " bytes, and " + Grouped(shortage.free) +
         " bytes are free. Please make room, or choose another directory.";
}

}  // namespace kv
