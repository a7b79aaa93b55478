// KVUPD.EXE of the sample release: a stand-in for the settings-migration tool. Given
// the work drive, it reads the installation directory from the setup program's
// resume file on that drive's root, marks the parameter file there as migrated, and
// starts the setup program again from the current directory in its own place. When it
// cannot migrate, it deletes the resume file before it ends with status 1: the setup
// program must then not go on as if the settings had been migrated.
#include <cctype>
#include <cstdint>
#include <string>

#include "platform/console/screen_calls.h"
#include "platform/dos_files.h"
#include "platform/host/host_services.h"

namespace {

constexpr const char* kMigrationMark = "migrated by KVUPD";

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void Say(const std::string& text) { kv::PrintText("KVUPD: " + text, true); }

// The work drive as "X:", or nothing when the argument is not a drive.
std::string WorkDriveArgument() {
  const std::string tail = Trim(kv::Sys().program->CommandTail());
  if (tail.size() != 2 || !std::isalpha(static_cast<unsigned char>(tail[0])) || tail[1] != ':') return {};
  return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(tail[0])))) + ":";
}

// Appends the mark as a line of its own, even when the file's last line has no end.
void MarkMigrated(kv::DosFiles& files, const std::string& parameterFile) {
  const kv::FileHandle probe = files.Open(parameterFile, kv::OpenMode::kBinary);
  const std::int64_t length = files.Length(probe);
  char last = '\n';
  if (length > 0) files.ReadAt(probe, length, &last, 1);
  files.Close(probe);

  const kv::FileHandle file = files.Open(parameterFile, kv::OpenMode::kAppend);
  if (last != '\n') files.WriteText(file, "", true);
  files.WriteText(file, kMigrationMark, true);
  files.Commit(file);
  files.Close(file);
}

[[noreturn]] void CannotMigrate(kv::DosFiles& files, const std::string& stateFile, const std::string& why) {
  Say(why + "; nothing was migrated.");
  try {
    if (files.Exists(stateFile)) files.Delete(stateFile);
  } catch (const kv::DosError& error) {
    Say(std::string("cannot delete ") + error.what());
  }
  kv::EndProgram(1);
}

void RunMigration() {
  kv::DosFiles& files = *kv::Sys().files;
  const std::string drive = WorkDriveArgument();
  if (drive.empty()) {
    kv::PrintText("usage: KVUPD drive:   (the work drive whose root holds kvsetup.ins)", true);
    kv::EndProgram(1);
  }
  const std::string stateFile = drive + "\\kvsetup.ins";
  if (!files.Exists(stateFile)) {
    Say(stateFile + " not found: the setup program starts this tool during an upgrade; "
                    "nothing was migrated.");
    kv::EndProgram(1);
  }
  const kv::FileHandle state = files.Open(stateFile, kv::OpenMode::kInput);
  std::string targetDir;
  files.ReadLine(state, &targetDir);
  files.Close(state);
  targetDir = Trim(targetDir);
  if (targetDir.empty()) CannotMigrate(files, stateFile, stateFile + " names no installation directory");

  if (targetDir.back() != '\\') targetDir += '\\';
  const std::string parameterFile = targetDir + "korvane.prm";
  if (files.Exists(parameterFile)) {
    try {
      MarkMigrated(files, parameterFile);
    } catch (const kv::DosError& error) {
      CannotMigrate(files, stateFile, std::string("cannot migrate ") + error.what());
    }
    Say("settings in " + parameterFile + " migrated.");
  } else {
    Say("no " + parameterFile + "; there are no settings to migrate.");
  }
  Say("starting the setup program KV299.EXE again.");
  kv::Sys().program->StartInPlace("KV299.EXE", "");
}

}  // namespace

int main(int argc, char** argv) { return kv::RunWithHostServices(argc, argv, RunMigration); }
