// KV_DRIVES on any text, over a real folder that holds folders, a file, links to a
// folder inside and outside, a dangling link and a named pipe: the setting is either
// refused with a message naming the entry, or gives one drive a letter, each an
// upper-case letter on an existing folder with its links resolved; the DOS files over
// them then either refuse a current folder outside every drive or put the current
// drive on the deepest drive that holds it.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "fuzz_host.h"
#include "platform/dos/dos_host.h"
#include "platform/dos_files.h"

namespace {

namespace fs = std::filesystem;

bool Holds(const std::string& dir, const std::string& path) {
  return path == dir || (path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 &&
                         (dir == "/" || path[dir.size()] == '/'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kv::fuzz::FuzzHost& host = kv::fuzz::FuzzHost::Fresh();
  const fs::path c = host.DriveDir('C');
  static const fs::path cwd = fs::canonical(c) / "a" / "b";
  fs::create_directories(c / "a" / "b");
  fs::create_directory(c / "A");
  host.WriteHostFile('C', "f", "a file");
  fs::create_directory_symlink("a", c / "l");
  fs::create_directory_symlink(host.outside() / "sub", c / "o");
  fs::create_symlink("missing", c / "m");
  ::mkfifo((c / "p").c_str(), 0600);

  const std::string_view setting(reinterpret_cast<const char*>(data), size);
  std::vector<kv::DriveMapping> drives;
  try {
    drives = kv::ParseDriveMap(setting, cwd.string());
  } catch (const std::invalid_argument& error) {
    if (std::string_view(error.what()).rfind("KV_DRIVES entry \"", 0) != 0) std::abort();
    return 0;
  }
  if (drives.empty()) std::abort();
  std::set<char> letters;
  // The drives whose folder holds the current folder most closely (several when they
  // share one folder).
  std::size_t deepest = 0;
  std::set<char> deepestLetters;
  for (const kv::DriveMapping& drive : drives) {
    if (drive.letter < 'A' || drive.letter > 'Z' || !letters.insert(drive.letter).second) std::abort();
    std::error_code error;
    const fs::path canonical = fs::canonical(drive.hostDir, error);
    if (error || canonical.string() != drive.hostDir || !fs::is_directory(canonical)) std::abort();
    if (!Holds(drive.hostDir, cwd.string()) || drive.hostDir.size() < deepest) continue;
    if (drive.hostDir.size() > deepest) deepestLetters.clear();
    deepest = drive.hostDir.size();
    deepestLetters.insert(drive.letter);
  }
  try {
    const std::unique_ptr<kv::DosFiles> files = kv::MakeHostDosFiles(drives, cwd.string());
    if (deepestLetters.empty()) std::abort();  // a current folder outside every drive taken
    const std::string current = files->CurrentDrive();
    if (current.size() != 2 || current[1] != ':' || deepestLetters.count(current[0]) == 0) std::abort();
  } catch (const std::invalid_argument& error) {
    // Refused only for a current folder outside every drive, or one with no DOS path.
    const std::string_view why = error.what();
    if (why.find("has no DOS path") == std::string_view::npos && !deepestLetters.empty()) std::abort();
  }
  host.RequireOutsideUntouched();
  return 0;
}
