#include "startup/command_switches.h"

#include "platform/ascii_case.h"

namespace kv {

CommandSwitches ParseCommandSwitches(std::string_view tail) {
  CommandSwitches switches;
  switches.tail = AsciiUpper(tail);
  switches.noLogo = switches.tail.find("NOLOGO") != std::string::npos;
  return switches;
}

}  // namespace kv
