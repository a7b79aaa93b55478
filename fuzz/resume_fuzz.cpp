// The resume path as a start that finds a StateFile takes it, on real drives: the
// start-up's own set-up, then ResumeFromStateFile() with a fuzzed kvsetup.ins and
// kvsetup.dec in the work-drive root C:\, the package file of the first run (sound,
// damaged or missing, with or without KV299.EXE to copy it out again), and a target
// directory that may already hold an installation, links out of the drive, case twins
// and a named pipe. Every run ends: in the start of the mailer in the target directory
// with the work files gone, or in an end status with a usable StateFile kept (a
// broken one deleted); it never writes outside the drives.
//
// The input: a flags byte, then kvsetup.ins and kvsetup.dec split at the first
// "\0\0" (no record without it).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "fuzz_host.h"
#include "platform/console/plain_output.h"
#include "platform/dos_files.h"
#include "shared/run_state.h"
#include "shared/state_file.h"
#include "startup/resume.h"
#include "startup/setup_main.h"
#include "support/packages/package_builder.h"

namespace {

namespace fs = std::filesystem;

const std::string& Package() {
  static const std::string package = [] {
    std::vector<kv::test::StoredFile> files = {{"0TOBREK.GIF", "GIF89a"}, {"0KVUPD.EXE", "tool"}};
    for (const int n : {1, 2, 3, 4, 7, 9, 11, 12, 13, 18, 19, 20, 21, 22})
      files.push_back({"0KVSWERRS." + std::to_string(n), "warning " + std::to_string(n) + "\r\n"});
    for (const char* name : {"1KV.EXE", "1README.TXT", "1JUNKFROM.CFG", "2BINKD.EXE", "3INDEX.HTM", "1kv.exe"})
      files.push_back({name, std::string("stored ") + name});
    return kv::test::LayOutPackage(files);
  }();
  return package;
}

// KV299.EXE: the program part as a hole, then the package from position 800,000.
void WriteSetupExecutable(const fs::path& path, const std::string& package) {
  { std::ofstream(path, std::ios::binary); }
  fs::resize_file(path, 799999);
  std::ofstream(path, std::ios::binary | std::ios::app).write(package.data(), static_cast<std::streamsize>(package.size()));
}

bool Usable() {
  try {
    kv::ReadStateFile();
    return true;
  } catch (const kv::StateFileFault&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  kv::fuzz::FuzzHost& host = kv::fuzz::FuzzHost::Fresh();
  const std::uint8_t flags = data[0];
  const std::vector<std::string_view> parts =
      kv::fuzz::SplitInput(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), 2);
  host.WriteHostFile('C', "kvsetup.ins", parts[0]);
  if (parts.size() > 1) host.WriteHostFile('C', "kvsetup.dec", parts[1]);

  const fs::path c = host.DriveDir('C');
  if (flags & 0x01) WriteSetupExecutable(c / "KV299.EXE", Package());
  if ((flags & 0x04) == 0) host.WriteHostFile('C', "tobrek.pak", (flags & 0x02) ? Package().substr(0, 3000) : Package());
  fs::create_directory(c / "KV");
  if (flags & 0x08) {
    host.WriteHostFile('C', "KV/KV.EXE", "old mailer");
    host.WriteHostFile('C', "KV/KORVANE.PRM", "2.3\r\n2\r\n3\r\n4\r\n5\r\nC:\\KV\\AREAS\r\n");
  }
  if (flags & 0x10) fs::create_symlink(host.outside() / "secret.txt", c / "KV" / "README.TXT");
  if (flags & 0x20) {
    host.WriteHostFile('C', "KV/kv.exe", "a twin");
    host.WriteHostFile('C', "KV/Readme.txt", "another twin");
  }
  if (flags & 0x40) fs::create_directory_symlink(host.outside() / "sub", c / "KV" / "INBOUND");
  if (flags & 0x80) ::mkfifo((c / "KV" / "INDEX.HTM").c_str(), 0600);

  // The start-up's own set-up finds the work drive; the StateFile is judged by the
  // program's own reader before the run.
  kv::InitializeSetup();
  if (kv::PackagePath != "C:\\tobrek.pak") std::abort();
  const bool usable = Usable();
  std::optional<kv::SetupState> state;
  if (usable) state = kv::ReadStateFile();
  // The target directory from the root: the run changes the current directory.
  std::string target = state ? state->targetDir.WithBackslash() : "";
  if (target.size() >= 2 && target[1] == ':') {
    if (target.size() < 3 || (target[2] != '\\' && target[2] != '/')) target.insert(2, "\\");
  } else if (!target.empty()) {
    target.insert(0, target[0] == '\\' || target[0] == '/' ? "C:" : "C:\\");
  }

  const kv::fuzz::Ending end = kv::fuzz::RunToEnd([] { kv::ResumeFromStateFile(); });
  kv::FlushPlainOutput();
  host.RequireOutsideUntouched();
  if (std::getenv("KV_FUZZ_DEBUG") != nullptr) {
    std::fprintf(stderr, "usable %d returned %d started %d status %d\n", usable, end.returned, end.started,
                 end.exitStatus);
    for (const std::string& line : host.PlainLines()) std::fprintf(stderr, "| %s\n", line.c_str());
    for (const std::string& entry : host.Entries('C')) std::fprintf(stderr, "C %s\n", entry.c_str());
  }
  if (end.returned) std::abort();  // it never returns
  const bool stateFileLeft = fs::exists(c / "kvsetup.ins");
  if (end.started) {
    if (!usable) std::abort();  // a broken StateFile resumed
    // The mailer starts from the target directory (a relative one resolved), where the
    // copy put it.
    std::string started = end.start.currentDirectory;
    if (started.back() != '\\') started += '\\';
    if (end.start.program != "KV" || !kv::Sys().files->Exists(started + "KV.EXE")) std::abort();
    if (stateFileLeft || fs::exists(c / "kvsetup.dec") || fs::exists(c / "tobrek.pak")) std::abort();
    return 0;
  }
  if (end.exitStatus != 1 && end.exitStatus != 3) std::abort();
  // A usable StateFile stays for the next start, unless the finish got as far as
  // the start of a mailer that is not there; a broken one goes.
  kv::DosFiles& files = *kv::Sys().files;
  const bool noMailer = usable && files.Exists(target + "kv06.dat") && !files.Exists(target + "KV.EXE");
  if (usable != (stateFileLeft || noMailer)) std::abort();
  return 0;
}
