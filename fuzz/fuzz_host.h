#pragma once
// The whole program's services for the fuzz targets that run program code to its end:
// DOS drives C: and D: on temporary host folders, a headless console with no keys, a
// virtual clock and a program host that records a start in place instead of doing it.
// Beside the drives lies a folder no drive maps, the outside, with files the drives'
// links may point at: nothing a run does may change it. Made once a process; Fresh()
// empties the drives and installs new services for every input.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/service_point.h"

namespace kv::fuzz {

// Thrown by the program host after it has recorded a start, where the real program
// would be replaced.
struct ProgramStarted {
  std::string program;
  std::string tail;
  std::string currentDirectory;
};

// Where a piece of program code ended.
struct Ending {
  bool returned = false;
  bool started = false;
  ProgramStarted start;
  int exitStatus = -1;  // when it ended the program
};

template <typename F>
Ending RunToEnd(F run) {
  Ending ending;
  try {
    run();
    ending.returned = true;
  } catch (const ProgramStarted& start) {
    ending.started = true;
    ending.start = start;
  } catch (const ProgramExit& exit) {
    ending.exitStatus = exit.status;
  }
  return ending;
}

class FuzzHost {
 public:
  // The host for this process, its drives empty and its services fresh: the DOS
  // current directory the root of C:, the program state as at program start.
  static FuzzHost& Fresh();

  std::filesystem::path DriveDir(char letter) const;
  const std::filesystem::path& outside() const { return outside_; }
  // A host file below a drive, its folders made as needed.
  void WriteHostFile(char letter, const std::filesystem::path& relative, std::string_view bytes) const;
  std::string ReadHostFile(char letter, const std::filesystem::path& relative) const;
  // Every host entry below a drive's folder, relative to it, sorted; links not followed.
  std::vector<std::string> Entries(char letter) const;
  // Aborts when anything outside the drives' folders changed: the outside, or the
  // folder that holds them all.
  void RequireOutsideUntouched() const;
  // Plain console lines of this run.
  std::vector<std::string> PlainLines() const;

 private:
  FuzzHost();
  struct Run;
  std::filesystem::path base_;
  std::filesystem::path outside_;
  std::unique_ptr<Run> run_;
};

// The input's parts, split at every "\0\0"; at most `count`, the last taking the rest.
std::vector<std::string_view> SplitInput(std::string_view input, std::size_t count);

}  // namespace kv::fuzz
