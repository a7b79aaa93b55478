// KV.EXE of the sample release: a stand-in for the installed mailer. It reads the
// hand-off file the setup program leaves in the installation directory, says where
// the mailer is installed, and ends. On its first start it writes its parameter file
// korvane.prm, as the real mailer does once it is set up, so that running the setup
// program again into the same directory is an upgrade of this installation.
#include <string>

#include "platform/console/screen_calls.h"
#include "platform/dos_file_guards.h"
#include "platform/dos_files.h"
#include "platform/host/host_services.h"

namespace {

constexpr const char* kHandOffFile = "kv06.dat";
constexpr const char* kParameterFile = "korvane.prm";
constexpr const char* kParameterDraft = "korvane.$$$";

// Six lines, as the setup program reads them: the release on the first, the
// directory of the Areafix control files on the sixth. They are written whole under
// another name first, so that a start cut off half-way leaves no short parameter file
// for the next start to take as the settings (a draft left behind is written anew).
void WriteParameterFile(kv::DosFiles& files, const std::string& installDir) {
  const kv::FileHandle file = kv::CreateAnew(files, kParameterDraft, kv::OpenMode::kOutput);
  for (const std::string& line : {std::string("Korvane 2.99 sample release"), std::string("; node 2:999/999"),
                                  std::string("; sysop KV Authors"), std::string("; modem none"),
                                  std::string("; areas none"), installDir + "\\AREAS"}) {
    files.WriteText(file, line, true);
  }
  files.Commit(file);
  files.Close(file);
  files.Rename(kParameterDraft, kParameterFile);
  kv::CommitFolderOf(files, kParameterFile);
}

void RunMailer() {
  kv::DosFiles& files = *kv::Sys().files;
  if (!files.Exists(kHandOffFile)) {
    kv::PrintText(std::string("KV: no ") + kHandOffFile + " in " + files.CurrentDirectory() +
                      "; run the setup program KV299.EXE to install the mailer.",
                  true);
    kv::EndProgram(1);
  }
  const kv::FileHandle file = files.Open(kHandOffFile, kv::OpenMode::kInput);
  std::string installDir;
  const bool gotLine = files.ReadLine(file, &installDir);
  files.Close(file);
  if (!gotLine || installDir.empty()) {
    kv::PrintText(std::string("KV: ") + kHandOffFile + " in " + files.CurrentDirectory() +
                      " names no installation directory.",
                  true);
    kv::EndProgram(1);
  }
  kv::PrintText("Korvane 2.99 sample release: the mailer is installed in " + installDir + ".", true);
  kv::PrintText("This KV.EXE is a stand-in; the real mailer would start here.", true);
  if (!files.Exists(kParameterFile)) {
    WriteParameterFile(files, installDir);
    kv::PrintText("It wrote its settings to " + installDir + "\\" + kParameterFile +
                      "; run KV299.EXE again into " + installDir + " to try an upgrade.",
                  true);
  }
}

}  // namespace

int main(int argc, char** argv) { return kv::RunWithHostServices(argc, argv, RunMailer); }
