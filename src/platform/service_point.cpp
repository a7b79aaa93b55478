// The one point the program reaches the host through. It lives in the core library so
// that every platform module (files, consoles, forms) can use it without depending on
// the others.
#include "platform/service_point.h"

#include <cstdio>

#include "platform/console.h"

namespace kv {

namespace {
Services installed;
}  // namespace

Services& Sys() { return installed; }

void InstallServices(const Services& services) { installed = services; }

void EndProgram(int status) { throw ProgramExit{status}; }

}  // namespace kv

namespace kv {

void Console::WriteErrorLine(std::string_view utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace kv
