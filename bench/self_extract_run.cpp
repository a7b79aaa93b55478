// The copy of the release package out of KV299.EXE, alone, as the setup program runs
// it: through the host DOS layer, headless, on the drive and folder the KV_* settings
// name. The benchmark times this program against cat.
#include "platform/console/screen_calls.h"
#include "platform/host/host_services.h"
#include "shared/run_context.h"
#include "startup/self_extract.h"

int main(int argc, char** argv) {
  return kv::RunWithHostServices(argc, argv, [] {
    kv::SetTextMode();
    kv::RunContext run = kv::RunContextOn('C');
    kv::StatusBar status;
    kv::CopyReleasePackage(run, status);
  });
}
