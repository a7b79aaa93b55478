// KVUPD.EXE of the sample release: a stand-in for the settings-migration tool. Given
// the work drive, it reads the installation directory from the setup program's
// resume file on that drive's root, marks the parameter file there as migrated, and
// starts the setup program again from the current directory in its own place. A host
// program started in the setup's place never returns to it, so when it cannot
// migrate, it removes the setup's work files itself before it ends with status 1: the
// resume file first (the setup must then not go on as if the settings had been
// migrated), its record, the package file and its own copy. The setup's copy of the
// parameter file goes too when nothing was written; once writing has begun, that copy
// is kept and named, as the settings may have been changed in part.
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/screen_calls.h"
#include "platform/dos_files.h"
#include "platform/host/host_services.h"
#include "shared/work_files.h"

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
// `writing` is set once the file is open for the mark: from then on a failure may
// have left part of it.
void MarkMigrated(kv::DosFiles& files, const std::string& parameterFile, bool* writing) {
  const kv::FileHandle probe = files.Open(parameterFile, kv::OpenMode::kBinary);
  const std::int64_t length = files.Length(probe);
  char last = '\n';
  if (length > 0) files.ReadAt(probe, length, &last, 1);
  files.Close(probe);

  const kv::FileHandle file = files.Open(parameterFile, kv::OpenMode::kAppend);
  *writing = true;
  if (last != '\n') files.WriteText(file, "", true);
  files.WriteText(file, kMigrationMark, true);
  files.Commit(file);
  files.Close(file);
}

// `parameterFile` is empty when the tool failed before it had one.
[[noreturn]] void CannotMigrate(kv::DosFiles& files, const std::string& drive, const std::string& why,
                                const std::string& parameterFile = {}, bool writing = false) {
  namespace work_file = kv::work_file;
  const auto onDrive = [&](std::string_view name) { return drive + "\\" + std::string(name); };
  std::vector<std::string> workFiles = {onDrive(work_file::kStateFile), onDrive(work_file::kDecisionRecord),
                                        onDrive(work_file::kPackage), onDrive(work_file::kMigrationTool)};
  if (writing) {
    Say(why + "; the settings in " + parameterFile + " may have been changed in part.");
    Say("The parameter file as it was before is kept as " + onDrive(work_file::kSettingsCopy) + ".");
  } else {
    Say(why + "; nothing was migrated.");
    workFiles.push_back(onDrive(work_file::kSettingsCopy));
  }
  for (const std::string& path : workFiles) {
    try {
      if (files.Exists(path)) files.Delete(path);
    } catch (const kv::DosError& error) {
      Say(std::string("cannot delete ") + error.what());
    }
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
  const std::string stateFile = drive + "\\" + std::string(kv::work_file::kStateFile);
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
  if (targetDir.empty()) CannotMigrate(files, drive, stateFile + " names no installation directory");

  if (targetDir.back() != '\\') targetDir += '\\';
  const std::string parameterFile = targetDir + "korvane.prm";
  if (files.Exists(parameterFile)) {
    bool writing = false;
    try {
      MarkMigrated(files, parameterFile, &writing);
    } catch (const kv::DosError& error) {
      CannotMigrate(files, drive, std::string("cannot migrate ") + error.what(), parameterFile, writing);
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
