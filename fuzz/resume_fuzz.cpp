// The resume path as a start that finds a StateFile takes it, on real drives: the
// start-up's own set-up, then ResumeFromStateFile() with a fuzzed kvsetup.ins and
// kvsetup.dec in the work-drive root C:\, the package file of the first run (sound,
// damaged or missing, with or without KV299.EXE to copy it out again), and a target
// directory that may already hold an installation, links out of the drive, case twins
// and a named pipe. Every run ends: in the start of the mailer in the target directory
// with the work files gone, or in an end status with a usable StateFile kept (a
// broken one deleted); it never writes outside the drives. The packages carry the
// checksum list or are of before it, the program may carry a stamp (sound, of another
// package, or damaged) and the record a digest: a run that names a package by either
// installs from that package or from none.
//
// The input: two flags bytes, then kvsetup.ins and kvsetup.dec split at the first
// "\0\0" (no record without it).
#include <array>
#include <cstdint>
#include <cstring>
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
#include "package/checksum_list.h"
#include "package/package_format.h"
#include "package/package_reader.h"
#include "platform/dos_file_guards.h"
#include "platform/console/plain_output.h"
#include "platform/dos_files.h"
#include "shared/run_end.h"
#include "shared/run_context.h"
#include "shared/state_file.h"
#include "startup/resume.h"
#include "startup/setup_main.h"
#include "startup/setup_program_mark.h"
#include "support/packages/package_builder.h"
#include "wizard/run_pages.h"

namespace {

namespace fs = std::filesystem;

// The release's files, their bytes telling `release` apart.
std::vector<kv::test::StoredFile> ReleaseFiles(const std::string& release) {
  std::vector<kv::test::StoredFile> files = {{"0TOBREK.GIF", "GIF89a"}, {"0KVUPD.EXE", "tool"}};
  for (const int n : {1, 2, 3, 4, 7, 9, 11, 12, 13, 18, 19, 20, 21, 22})
    files.push_back({"0KVSWERRS." + std::to_string(n), "warning " + std::to_string(n) + "\r\n"});
  for (const char* name : {"1KV.EXE", "1README.TXT", "1JUNKFROM.CFG", "2BINKD.EXE", "3INDEX.HTM", "1kv.exe"})
    files.push_back({name, release + " " + name});
  return files;
}

// The packages: 0 of before the checksum list, 1 with it, 2 another release with it.
const std::string& Package(int which) {
  static const std::string packages[] = {kv::test::LayOutPackage(ReleaseFiles("stored")),
                                         kv::test::LayOutPackageWithChecksums(ReleaseFiles("stored")),
                                         kv::test::LayOutPackageWithChecksums(ReleaseFiles("other"))};
  return packages[which];
}

// What a release's mailer holds.
std::string MailerOf(int which) { return which == 2 ? "other 1KV.EXE" : "stored 1KV.EXE"; }

// KV299.EXE: the program part as a hole, then the package from position 800,000.
void WriteSetupExecutable(const fs::path& path, const std::string& package) {
  { std::ofstream(path, std::ios::binary); }
  fs::resize_file(path, 799999);
  std::ofstream(path, std::ios::binary | std::ios::app).write(package.data(), static_cast<std::streamsize>(package.size()));
}

bool Usable(const kv::RunContext& run) {
  try {
    kv::ReadStateFile(run);
    return true;
  } catch (const kv::StateFileFault&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  kv::fuzz::FuzzHost& host = kv::fuzz::FuzzHost::Fresh();
  const std::uint8_t flags = data[0];
  // 0x03 the package file's package (3: the same as KV299.EXE's), 0x0C KV299.EXE's
  // (3: the package file's), 0x30 the stamp (0 none, 1 of KV299.EXE's package, 2 of
  // the other release, 3 damaged), 0x40 the record ends with the digest of KV299.EXE's
  // package.
  const std::uint8_t more = data[1];
  const std::vector<std::string_view> parts =
      kv::fuzz::SplitInput(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2), 2);
  int filePackage = more & 0x03;
  int exePackage = (more >> 2) & 0x03;
  if (filePackage == 3) filePackage = exePackage == 3 ? 1 : exePackage;
  if (exePackage == 3) exePackage = filePackage;
  host.WriteHostFile('C', "kvsetup.ins", parts[0]);
  if (parts.size() > 1) {
    std::string record(parts[1]);
    if (more & 0x40) record += kv::ChecksumText(kv::test::PackageDigestOf(Package(exePackage))) + "\r\n";
    host.WriteHostFile('C', "kvsetup.dec", record);
  }
  switch ((more >> 4) & 0x03) {
    case 1: kv::ProgramStamp = kv::StampFor(kv::test::PackageDigestOf(Package(exePackage))); break;
    case 2: kv::ProgramStamp = kv::StampFor(kv::test::PackageDigestOf(Package(2))); break;
    case 3: kv::ProgramStamp = {kv::test::PackageDigestOf(Package(exePackage)), 0}; break;
    default: kv::ProgramStamp = {}; break;
  }

  const fs::path c = host.DriveDir('C');
  if (flags & 0x01) WriteSetupExecutable(c / "KV299.EXE", Package(exePackage));
  if ((flags & 0x04) == 0) {
    host.WriteHostFile('C', "tobrek.pak",
                       (flags & 0x02) ? Package(filePackage).substr(0, 3000) : Package(filePackage));
  }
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
  kv::SetupRun setup;
  kv::InitializeSetup(setup);
  if (setup.run.package.path != "C:\\tobrek.pak") std::abort();
  const bool usable = Usable(setup.run);
  std::optional<kv::SetupState> state;
  std::optional<std::uint64_t> recorded;
  if (usable) {
    state = kv::ReadStateFile(setup.run);
    if (const auto decisions = kv::ReadRunDecisions(setup.run)) recorded = decisions->packageDigest;
  }
  // The package the run must install from, when the record or the stamp names one.
  const kv::StampState stamp = kv::StateOf(kv::ProgramStamp);
  std::optional<std::uint64_t> named = recorded;
  if (!named && stamp == kv::StampState::kSound) named = kv::ProgramStamp.digest;
  // The target directory from the root: the run changes the current directory.
  std::string target = state ? state->targetDir.WithBackslash() : "";
  if (target.size() >= 2 && target[1] == ':') {
    if (target.size() < 3 || (target[2] != '\\' && target[2] != '/')) target.insert(2, "\\");
  } else if (!target.empty()) {
    target.insert(0, target[0] == '\\' || target[0] == '/' ? "C:" : "C:\\");
  }

  // As the program's start takes its stamp before the resume path.
  const kv::fuzz::Ending end = kv::fuzz::RunToEnd([&setup] {
    try {
      kv::AdoptProgramStamp(setup.run);
    } catch (const kv::PackageFault& fault) {
      kv::ReleaseFileError(setup.run, setup.pages, fault.what());
    }
    kv::ResumeFromStateFile(setup);
  });
  kv::ProgramStamp = {};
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
  // A damaged program ends the start before anything is judged or changed.
  if (stamp == kv::StampState::kDamaged) {
    if (end.started || !stateFileLeft || (end.exitStatus != 1 && end.exitStatus != 3)) std::abort();
    return 0;
  }
  if (end.started) {
    if (!usable) std::abort();  // a broken StateFile resumed
    // The mailer starts from the target directory (a relative one resolved), where the
    // copy put it.
    std::string started = end.start.currentDirectory;
    if (started.back() != '\\') started += '\\';
    if (end.start.program != "KV" || !kv::Sys().files->Exists(started + "KV.EXE")) std::abort();
    if (stateFileLeft || fs::exists(c / "kvsetup.dec") || fs::exists(c / "tobrek.pak")) std::abort();
    // Installed from the package the record or the stamp names, or none was named.
    if (named) {
      int from = -1;
      for (const int which : {0, 1, 2}) {
        if (kv::test::PackageDigestOf(Package(which)) == *named) from = which;
      }
      if (from < 0) std::abort();
      if (!target.empty() && (flags & 0x20) == 0) {
        std::string mailer;
        try {
          kv::OpenDosFile file(*kv::Sys().files, target + "KV.EXE", kv::OpenMode::kInput);
          mailer.resize(static_cast<std::size_t>(kv::Sys().files->Length(file.get())));
          kv::Sys().files->ReadAt(file.get(), 1, mailer.data(), mailer.size());
          file.Close();
        } catch (const kv::DosError&) {
        }
        // The mailer the target held before stays when the main program is not chosen.
        const bool ofARelease = mailer == MailerOf(1) || mailer == MailerOf(2);
        if (ofARelease && mailer != MailerOf(from)) std::abort();
      }
    }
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
