// The setup program: SetupMain on the host's DOS services.
#include "platform/host/host_services.h"
#include "startup/setup_main.h"

int main(int argc, char** argv) { return kv::RunWithHostServices(argc, argv, kv::SetupMain); }
