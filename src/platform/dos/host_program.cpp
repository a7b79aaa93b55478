// The command tail and starting a program in our place, as COMMAND does it on DOS:
// a name without extension tries .COM, .EXE and .BAT in that order. A host program
// replaces us; a DOS program runs through DOSBox.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "platform/host_files.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dosbox_run.h"
#include "platform/dos/drive_locks.h"
#include "platform/dos/power_cut.h"

namespace kv {

namespace {

bool IsSeparator(char ch) { return ch == '\\' || ch == '/'; }

// CP437 text for the host (file names, arguments, logs); UTF-8 from the host.
std::string ToHost(std::string_view cp437) { return Cp437ToUtf8(cp437); }

// The folder part of a DOS path ("C:\KV\" of "C:\KV\KV", "D:" of "D:KV") and its name.
std::pair<std::string, std::string> SplitFolder(std::string_view path) {
  std::size_t cut = path.size();
  while (cut > 0 && !IsSeparator(path[cut - 1]) && !(cut == 2 && path[1] == ':')) --cut;
  return {std::string(path.substr(0, cut)), std::string(path.substr(cut))};
}

// The full DOS path of a found program, for the start log: a relative folder is
// taken from the current directory of the drive.
std::string FullDosPath(DosFiles& files, const std::string& folder, const std::string& name) {
  std::string dir = folder;
  const std::string currentDrive = files.CurrentDrive();
  std::string drive = currentDrive;
  if (dir.size() >= 2 && dir[1] == ':') {
    drive = dos::UpperCp437(dir.substr(0, 2));
    dir.erase(0, 2);
  }
  std::vector<std::string> parts;
  if (dir.empty() || !IsSeparator(dir[0])) {
    if (drive != currentDrive) return drive + dir + name;  // another drive's directory is not known here
    const std::string current = files.CurrentDirectory();
    std::size_t start = 3;
    while (start < current.size()) {
      std::size_t end = current.find('\\', start);
      if (end == std::string::npos) end = current.size();
      parts.push_back(current.substr(start, end - start));
      start = end + 1;
    }
  }
  std::size_t start = 0;
  while (start < dir.size()) {
    std::size_t end = start;
    while (end < dir.size() && !IsSeparator(dir[end])) ++end;
    const std::string part = dir.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(dos::UpperCp437(part));
  }
  std::string full = drive + "\\";
  for (const std::string& part : parts) full += part + "\\";
  return full + name;
}

// One line on standard error, which nothing buffers.
void SayOnStderr(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

// What this host runs itself: an ELF file or a script with a #! line. A DOS
// program is an "MZ" .EXE, or a .COM, which has no mark of its own.
enum class ProgramKind { kHost, kDos, kUnknown };

ProgramKind KindOf(const std::string& hostPath, std::string_view dosName) {
  const std::string head = ReadHostFileHead(hostPath, 4).value_or("");
  const std::size_t got = head.size();
  if (got >= 4 && std::memcmp(head.data(), "\x7F" "ELF", 4) == 0) return ProgramKind::kHost;
  if (got >= 2 && head[0] == '#' && head[1] == '!') return ProgramKind::kHost;
  if (got >= 2 && ((head[0] == 'M' && head[1] == 'Z') || (head[0] == 'Z' && head[1] == 'M'))) return ProgramKind::kDos;
  if (dosName.size() > 4 && dos::UpperCp437(dosName.substr(dosName.size() - 4)) == ".COM") return ProgramKind::kDos;
  return ProgramKind::kUnknown;
}

void AppendStartLog(const std::string& program, std::string_view tail, const std::string& directory) {
  const char* log = std::getenv("KV_EXEC_LOG");
  if (log == nullptr || *log == '\0') return;
  const std::string line = ToHost(program) + '\t' + ToHost(tail) + '\t' + ToHost(directory) + '\n';
  if (!AppendHostFile(log, line)) std::fprintf(stderr, "Cannot write the program start log %s\n", log);
}

// A program found for a start: where it is on the host, its full DOS path, and
// what runs it.
struct FoundProgram {
  std::string hostPath;
  std::string dosPath;
  ProgramKind kind = ProgramKind::kUnknown;
};

class HostProgramHost final : public ProgramHost {
 public:
  HostProgramHost(int argc, char** argv, DosFiles& files, StartHooks hooks, DosboxSetup dosbox)
      : files_(files), hooks_(std::move(hooks)), dosbox_(std::move(dosbox)) {
    for (int i = 1; i < argc; ++i) {
      if (i > 1) tail_ += ' ';
      // The program sees CP437; an argument that is not CP437 is passed on as it is.
      const std::optional<std::string> cp437 = Utf8ToCp437(argv[i]);
      tail_ += cp437 ? *cp437 : std::string(argv[i]);
    }
  }

  std::string CommandTail() override { return tail_; }

  [[noreturn]] void StartInPlace(std::string_view dosProgram, std::string_view tail) override {
    Start(dosProgram, tail, nullptr);
  }
  [[noreturn]] void StartInPlace(std::string_view dosProgram, std::string_view tail,
                                 const AfterDosProgram& after) override {
    Start(dosProgram, tail, &after);
  }

 private:
  [[noreturn]] void Start(std::string_view dosProgram, std::string_view tail, const AfterDosProgram* after);
  FoundProgram Find(std::string_view dosProgram);
  [[noreturn]] void StartHostProgram(const FoundProgram& program, std::string_view tail);
  [[noreturn]] void StartDosProgram(const FoundProgram& program, std::string_view tail,
                                    const AfterDosProgram* after);
  std::string HostCurrentDirectory(const std::string& dosPath);

  // Once for all starts of a run: a program started after a DOS program finds the
  // screen already handed back and the settings already in the environment.
  void HandBackScreen() {
    if (screenHandedBack_) return;
    screenHandedBack_ = true;
    if (hooks_.handBackScreen) hooks_.handBackScreen();
  }
  void PassSettingsOn() {
    if (settingsPassedOn_) return;
    settingsPassedOn_ = true;
    if (hooks_.inheritedSettings) {
      for (const auto& [key, value] : hooks_.inheritedSettings()) ::setenv(key.c_str(), value.c_str(), 1);
    }
  }

  [[noreturn]] void CannotStart(std::string_view dosProgram, const std::string& why) {
    // The screen goes back first, or the terminal swallows the message with its
    // alternate screen.
    HandBackScreen();
    std::fprintf(stderr, "Cannot start %s: %s\n", Cp437GlyphsToUtf8(dosProgram).c_str(), ControlsAsGlyphs(why).c_str());
    if (after_ != nullptr) AfterFailure(after_->notStarted);
    throw ProgramExit{2};
  }

  // A program that ran and did not end well, or whose end is not known: `said` tells
  // how it ended, then what the start that was to come back here leaves for it.
  [[noreturn]] void EndedBadly(const std::string& said, int status) {
    SayOnStderr(ControlsAsGlyphs(said));
    if (after_ != nullptr) AfterFailure(after_->failed);
    throw ProgramExit{status};
  }

  // The files of `failure` gone and its lines said.
  void AfterFailure(const AfterDosProgram::Failure& failure) {
    for (const std::string& path : failure.deletes) {
      try {
        if (files_.Exists(path)) files_.Delete(path);
      } catch (const DosError&) {
      }
    }
    for (const std::string& line : failure.lines) SayOnStderr(ToHost(line));
  }

  DosFiles& files_;
  StartHooks hooks_;
  DosboxSetup dosbox_;
  std::string tail_;
  const AfterDosProgram* after_ = nullptr;  // of the start under way
  bool screenHandedBack_ = false;
  bool settingsPassedOn_ = false;
};

FoundProgram HostProgramHost::Find(std::string_view dosProgram) {
  DosFiles* files = &files_;

  // COMMAND's search: the name as given when it has an extension, else .COM, .EXE, .BAT.
  const auto [folder, name] = SplitFolder(dosProgram);
  if (name.empty()) CannotStart(dosProgram, "no program name given");
  std::vector<std::string> candidates;
  if (name.find('.') != std::string::npos) {
    candidates.push_back(name);
  } else {
    for (const char* extension : {".COM", ".EXE", ".BAT"}) candidates.push_back(name + extension);
  }
  std::string found;
  for (const std::string& candidate : candidates) {
    if (candidate.find_first_of("*?") != std::string::npos) break;
    const std::vector<std::string> names = files->FindAll(folder + candidate);
    if (!names.empty()) {
      found = names.front();
      break;
    }
  }
  if (found.empty()) CannotStart(dosProgram, "program not found");

  FoundProgram program;
  try {
    program.hostPath = files->HostPathOf(folder + found);
  } catch (const DosError& error) {
    CannotStart(dosProgram, error.what());
  }
  program.dosPath = FullDosPath(*files, folder, found);
  program.kind = KindOf(program.hostPath, found);
  return program;
}

std::string HostProgramHost::HostCurrentDirectory(const std::string& dosPath) {
  try {
    return files_.HostPathOf(files_.CurrentDirectory());
  } catch (const DosError& error) {
    CannotStart(dosPath, std::string("the current directory is gone: ") + error.what());
  }
}

void HostProgramHost::Start(std::string_view dosProgram, std::string_view tail, const AfterDosProgram* after) {
  after_ = after;
  const FoundProgram program = Find(dosProgram);
  switch (program.kind) {
    case ProgramKind::kHost:
      StartHostProgram(program, tail);
    case ProgramKind::kDos:
      StartDosProgram(program, tail, after);
    case ProgramKind::kUnknown:
      break;
  }
  CannotStart(program.dosPath, "not a program this host can run");
}

void HostProgramHost::StartHostProgram(const FoundProgram& program, std::string_view tail) {
  const std::string& hostPath = program.hostPath;
  const std::string& dosPath = program.dosPath;
  const std::string hostCwd = HostCurrentDirectory(dosPath);

  // The started program gets its execute bit, as DOS needs none.
  struct stat info {};
  if (::stat(hostPath.c_str(), &info) == 0 && (info.st_mode & S_IXUSR) == 0) {
    const mode_t readable = info.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
    if (::chmod(hostPath.c_str(), info.st_mode | (readable >> 2)) != 0) {
      CannotStart(dosPath, std::string("cannot make it executable: ") + std::strerror(errno));
    }
  }

  AppendStartLog(dosPath, tail, files_.CurrentDirectory());
  // A host program goes on with the count of a test's power cut.
  if (const auto cut = PowerCutForStart(dosPath)) ::setenv(cut->first.c_str(), cut->second.c_str(), 1);
  // The drive locks go on with it: the program it starts again in its turn (the setup
  // after the migration tool) takes them up, so nobody else gets in between.
  if (const auto locks = DriveLocksForStart()) {
    ::setenv(locks->first.c_str(), locks->second.c_str(), 1);
  } else {
    ::unsetenv(kDriveLocksSetting);
  }

  // What the console carries (headless: the rest of the key script, the virtual
  // time of day) goes on to the next program.
  HandBackScreen();
  PassSettingsOn();

  if (::chdir(hostCwd.c_str()) != 0) {
    CannotStart(dosPath, "cannot enter " + hostCwd + ": " + std::strerror(errno));
  }

  std::vector<std::string> arguments{hostPath};
  const std::string hostTail = ToHost(tail);
  std::size_t start = 0;
  while (start < hostTail.size()) {
    const std::size_t blank = hostTail.find(' ', start);
    const std::size_t end = blank == std::string::npos ? hostTail.size() : blank;
    if (end > start) arguments.push_back(hostTail.substr(start, end - start));
    start = end + 1;
  }
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  std::fflush(nullptr);
  ::execv(hostPath.c_str(), argv.data());
  CannotStart(dosPath, std::string("the host refused to run it: ") + std::strerror(errno));
}

void HostProgramHost::StartDosProgram(const FoundProgram& program, std::string_view tail,
                                      const AfterDosProgram* after) {
  const std::string& dosPath = program.dosPath;
  std::string why;
  const std::string dosbox = FindDosbox(&why);
  if (dosbox.empty()) CannotStart(dosPath, "a DOS program, and DOSBox is needed to run it: " + why);
  DosboxStart start{dosPath, std::string(tail), files_.CurrentDirectory()};
  const std::string refusal = DosboxRefusal(dosbox_, start);
  if (!refusal.empty()) CannotStart(dosPath, refusal);
  HostCurrentDirectory(dosPath);  // DOSBox must find it too

  AppendStartLog(dosPath, tail, start.currentDirectory);
  PowerCutForStart(dosPath);  // logged only: what it changes inside DOSBox is not counted
  HandBackScreen();
  PassSettingsOn();

  const DosboxEnd end = RunDosbox(dosbox, dosbox_, start);
  if (!end.failure.empty()) CannotStart(dosPath, end.failure);
  // From here on the program ran: what it did is not known to us, only how it ended.
  const std::string name = Cp437GlyphsToUtf8(dosPath);
  if (!end.programEnded) {
    std::string said = "DOSBox started " + name + ", but ended with status " + std::to_string(end.status) +
                       " before the program's end was recorded";
    if (dosbox_.headless && !dosbox_.outputLog.empty()) said += " (DOSBox's output is in " + dosbox_.outputLog + ")";
    EndedBadly(said + ".", 2);
  }
  // In its emulator the program could not start us again; we do it for it, once it
  // has done its work.
  if (after != nullptr && end.status != 0) {
    EndedBadly(name + " started and ended with status " + std::to_string(end.status) + ".", end.status);
  }
  if (after != nullptr && files_.Exists(after->whenExists)) Start(after->thenStart, "", nullptr);
  throw ProgramExit{end.status};
}

}  // namespace

std::unique_ptr<ProgramHost> MakeHostProgramHost(int argc, char** argv, DosFiles& files, StartHooks hooks,
                                                 DosboxSetup dosbox) {
  return std::make_unique<HostProgramHost>(argc, argv, files, std::move(hooks), std::move(dosbox));
}

}  // namespace kv
