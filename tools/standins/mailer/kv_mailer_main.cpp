// KV.EXE of the sample release: a stand-in for the installed mailer. It reads the
// hand-off file the setup program leaves in the installation directory, says where
// the mailer is installed, and ends.
#include <string>

#include "platform/dos_files.h"
#include "platform/host/host_services.h"
#include "platform/console/screen_calls.h"

namespace {

constexpr const char* kHandOffFile = "kv06.dat";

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
}

}  // namespace

int main(int argc, char** argv) { return kv::RunWithHostServices(argc, argv, RunMailer); }
