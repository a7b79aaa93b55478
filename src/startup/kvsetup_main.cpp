// The setup program: SetupMain on the host's DOS services, with the stamp kvpack exe
// gave this program.
#include "platform/host/host_services.h"
#include "startup/setup_main.h"
#include "startup/setup_program_mark.h"

int main(int argc, char** argv) {
  kv::ProgramStamp = kv::StampOfThisProgram();
  return kv::RunWithHostServices(argc, argv, kv::SetupMain);
}
