#pragma once
// What the start-up tests share: a clean program state on fresh test services, a
// setup executable around a package, and a run of program code to its end.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/console/screen_calls.h"
#include "platform/forms/forms.h"
#include "shared/run_state.h"
#include "startup/self_extract.h"
#include "support/screen_words.h"
#include "support/services/test_services.h"

namespace kv::test {

// Program positions 1 .. 799,999, then the package from position 800,000.
inline std::string SetupExecutable(const std::string& package) { return std::string(799999, '\0') + package; }

// Bytes that differ from position to position, so that a misplaced block shows.
inline std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t state = 12345;
  for (char& c : bytes) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 16);
  }
  return bytes;
}

// The exit status `run` ends the program with; nullopt when it returns.
template <typename F>
std::optional<int> ExitStatusOf(F run) {
  try {
    run();
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
  return std::nullopt;
}

inline bool AnySnapshotShows(const TestServices& services, const std::string& words) {
  return AnySnapshotShows(services.snapshots(), words);
}

// Host files below a drive, by path relative to its folder.
inline std::vector<std::string> HostFiles(const TestServices& services, char letter) {
  std::vector<std::string> names;
  const std::filesystem::path root = services.DriveDir(letter);
  for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
    names.push_back(std::filesystem::relative(item.path(), root).string());
  }
  return names;
}

inline void ResetProgramState() {
  forms::ResetForms();
  ResetRunState();
}

// Installs `files` in place of the test drives' own, for the rest of the test.
inline void UseFiles(DosFiles& files) {
  Services services = Sys();
  services.files = &files;
  InstallServices(services);
}

// `files` in place of the test drives' own for as long as it lives, however the code
// under test ends.
class FilesInPlace {
 public:
  explicit FilesInPlace(DosFiles& files) : own_(*Sys().files) { UseFiles(files); }
  ~FilesInPlace() { UseFiles(own_); }
  FilesInPlace(const FilesInPlace&) = delete;
  FilesInPlace& operator=(const FilesInPlace&) = delete;

 private:
  DosFiles& own_;
};

}  // namespace kv::test
