#pragma once
// Everything a test needs to run program code in-process: DOS drives in temporary
// folders (removed afterwards), the headless console driven by a key script of its
// own, a virtual clock, and a program host that records a start in place instead of
// doing it. Constructing one installs its services; destroying it restores none
// (each test makes its own).
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/console/clock.h"
#include "platform/console/graphics_screen.h"
#include "platform/console/screen_calls.h"
#include "platform/console/text_screen.h"
#include "platform/dos_files.h"

namespace kv::test {

// What a recorded start in place saw.
struct StartedProgram {
  std::string program;           // DOS path as passed
  std::string tail;
  std::string currentDirectory;  // DOS current directory at the start
};

// Thrown by the recording program host after it has recorded a start, so that the
// code under test stops where the real program would be replaced.
struct ProgramStartedInPlace {
  StartedProgram started;
};

struct TestServicesOptions {
  std::string drives = "C";         // letters of the drives to make; the first is current
  std::string readOnlyDrives;       // letters among them that are write-protected
  std::string keys;                 // KV_KEYS tokens
  double clockStart = 36000.0;
  std::string commandTail;
  bool graphicsAvailable = true;
};

class TestServices {
 public:
  explicit TestServices(TestServicesOptions options = {});
  ~TestServices();
  TestServices(const TestServices&) = delete;
  TestServices& operator=(const TestServices&) = delete;

  // The host folder behind a drive letter.
  std::filesystem::path DriveDir(char letter) const;
  // Writes a host file below a drive, making folders as needed.
  void WriteHostFile(char letter, const std::string& relativePath, std::string_view bytes);
  std::string ReadHostFile(char letter, const std::string& relativePath) const;

  TextScreen& text();
  GraphicsScreen& graphics();
  VirtualClock& clock();
  DosFiles& files();
  // Plain console lines written so far (UTF-8), one element a line.
  const std::vector<std::string>& plainLines() const;
  // Lines written for standard error so far.
  const std::vector<std::string>& errorLines() const;
  // Snapshots taken so far, each 25 rows of 80 characters (UTF-8).
  const std::vector<std::vector<std::string>>& snapshots() const;
  // The text screen now, as 25 rows of 80 UTF-8 characters.
  std::vector<std::string> ScreenRows() const;
  // Starts recorded by the program host.
  const std::vector<StartedProgram>& started() const;
  // Appends key tokens to the script.
  void AddKeys(std::string_view tokens);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kv::test
