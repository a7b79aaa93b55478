// kvdos dir PATTERN: what a DOS find sees through the drive map.
#include <optional>
#include <string>
#include <vector>

#include "kvdos_commands.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/console/screen_calls.h"

namespace kvdos {

void ListDirectory(const std::string& pattern) {
  // The pattern comes from the host command line in UTF-8; DOS names are CP437.
  const std::optional<std::string> cp437 = kv::Utf8ToCp437(pattern);
  const std::vector<std::string> names = kv::Sys().files->FindAll(cp437 ? *cp437 : pattern);
  for (const std::string& name : names) kv::PrintText(name, true);
  if (names.empty()) kv::EndProgram(1);
}

}  // namespace kvdos
