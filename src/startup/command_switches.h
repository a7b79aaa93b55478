#pragma once
// The command line's switches, parsed once at start into a value that the start-up
// hands on; nothing asks the raw tail again.
#include <string>
#include <string_view>

namespace kv {

struct CommandSwitches {
  // The rest of the tail in upper case, as DOS hands it on (" /NOLOGO").
  std::string tail;
  // No logo: the tail holds NOLOGO, or F4 was pressed in the countdown.
  bool noLogo = false;
};

// The switches of the command tail `tail`, any letter case.
CommandSwitches ParseCommandSwitches(std::string_view tail);

}  // namespace kv
