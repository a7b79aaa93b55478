// The one point the program reaches the host through. It lives in the core library so
// that every platform module (files, consoles, forms) can use it without depending on
// the others.
#include "platform/service_point.h"

namespace kv {

namespace {
Services installed;
}  // namespace

Services& Sys() { return installed; }

void InstallServices(const Services& services) { installed = services; }

void EndProgram(int status) { throw ProgramExit{status}; }

}  // namespace kv
