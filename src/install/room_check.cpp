#include "install/room_check.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "package/extract_entry.h"
#include "package/package_reader.h"
#include "platform/dos_file_guards.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/service_point.h"
#include "shared/dos_path_check.h"
#include "shared/work_files.h"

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

// The clusters a file takes now; none for a file that is not there.
std::int64_t ClustersOf(DosFiles& files, const DiskFreeSpace& space, const std::string& path) {
  return files.Exists(path) ? space.ClustersFor(LengthOf(files, path)) : 0;
}

}  // namespace

std::optional<RoomShortage> CheckRoomFor(const PackageFile& package, const SetupAnswers& answers, const TargetDir& target,
                                         bool makesSubdirectories) {
  DosFiles& files = *Sys().files;
  const std::string drive = DriveOf(files, target);
  const DiskFreeSpace space = files.GetDiskFreeSpace(drive);
  const std::vector<PackageEntry> entries = ReadCheckedPackage(package).entries;

  // Clusters taken beyond what is taken now, as the run goes on, and the most of it.
  std::int64_t taken = static_cast<std::int64_t>(InspectDirectoryPlace(target).missingLevels.size());
  if (makesSubdirectories) {
    for (const std::string_view subdirectory : kSubdirectories) {
      if (!files.IsDirectory(target.Path(subdirectory))) ++taken;
    }
  }
  std::int64_t peak = taken;

  // What each destination takes as the copy goes, by name in upper case.
  std::vector<std::pair<std::string, std::int64_t>> written;
  bool copying = false;
  for (std::size_t i = 1; i < entries.size(); ++i) {
    const PackageEntry& entry = entries[i];
    if (!answers.Installs(entry.name.front())) continue;
    const std::string storedName = entry.name.substr(1);
    const std::string key = dos::UpperCp437(storedName);
    const auto earlier = std::find_if(written.begin(), written.end(), [&key](const auto& w) { return w.first == key; });
    const std::string destination = target.Path(storedName);
    const bool exists = earlier != written.end() || files.Exists(destination);
    if (exists && KeepsExistingFile(storedName)) continue;
    if (!copying) {
      // The first copy clears the temporary copy a cut-off run may have left.
      taken -= ClustersOf(files, space, TemporaryCopyPath(target.WithBackslash(), entries));
      copying = true;
    }
    const std::int64_t old = earlier != written.end() ? earlier->second : ClustersOf(files, space, destination);
    const std::int64_t fresh = space.ClustersFor(entry.size);
    peak = std::max(peak, taken + fresh);
    taken += fresh - old;
    if (earlier != written.end()) {
      earlier->second = fresh;
    } else {
      written.emplace_back(key, fresh);
    }
  }
  // The finish writes the hand-off file over any earlier one.
  const std::string handOff = target.Path(work_file::kHandOff);
  const std::int64_t handOffBytes = static_cast<std::int64_t>(target.WithoutBackslash().size()) + 2;
  peak = std::max(peak, taken - ClustersOf(files, space, handOff) + space.ClustersFor(handOffBytes));

  const std::int64_t needed = peak * space.BytesPerCluster();
  const std::int64_t free = space.FreeBytes();
  if (free >= needed) return std::nullopt;
  return RoomShortage{drive, needed, free};
}

std::string RoomShortageMessage(const RoomShortage& shortage) {
  return "There is not enough room on drive " + shortage.drive + " for the installation: it needs " +
         Grouped(shortage.needed) + " bytes, and " + Grouped(shortage.free) +
         " bytes are free. Please make room, or choose another directory.";
}

}  // namespace kv
