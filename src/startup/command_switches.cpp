/*
 * Splits the command tail at blanks in a single pass. A word that begins with a prefix from the
 * table stores its path through that entry's member pointer; the other words gather in the rest,
 * which is upper-cased and searched for NOLOGO at the end. A fault does not stop the pass, so the
 * rest is complete either way.
 */
#include "startup/command_switches.h"

#include <array>

#include "platform/ascii_case.h"

namespace kv {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

struct SwitchName {
  std::string_view prefix;
  std::optional<std::string> CommandSwitches::*path;
};

constexpr std::array<SwitchName, 3> kSwitches = {{
    {"/ANSWERS:", &CommandSwitches::answersFile},
    {"/SAVE:", &CommandSwitches::saveFile},
    {"/LOG:", &CommandSwitches::logFile},
}};

// The switch `word` begins with, when it is one.
const SwitchName* SwitchOf(std::string_view word) {
  // Nine characters hold the longest prefix, "/ANSWERS:"; a longer one in the table would never
  // match without a larger cut here.
  const std::string upper = AsciiUpper(word.substr(0, 9));
  for (const SwitchName& name : kSwitches) {
    if (std::string_view(upper).starts_with(name.prefix)) return &name;
  }
  return nullptr;
}

}  // namespace

CommandSwitches ParseCommandSwitches(std::string_view tail) {
  CommandSwitches switches;
  std::string rest;
  bool tookOne = false;
  std::size_t at = 0;
  while (at < tail.size()) {
    if (IsBlank(tail[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < tail.size() && !IsBlank(tail[end])) ++end;
    const std::string_view word = tail.substr(at, end - at);
    at = end;
    const SwitchName* name = SwitchOf(word);
    if (name == nullptr) {
      if (!rest.empty()) rest += ' ';
      rest += word;
      continue;
    }
    tookOne = true;
    const std::string_view path = word.substr(name->prefix.size());
    std::optional<std::string>& slot = switches.*(name->path);
    // The first fault stands: later switches still leave the rest, but store nothing.
    if (!switches.fault.empty()) continue;
    // Tested before the empty path, so "/LOG:A /LOG:" counts as given twice.
    if (slot) {
      switches.fault = std::string(name->prefix) + " is given twice";
    } else if (path.empty()) {
      switches.fault = std::string(name->prefix) + " needs a file name after the colon";
    } else {
      slot = std::string(path);
    }
  }
  // A tail without switches stays exactly as it came, so that it is judged as always.
  switches.tail = AsciiUpper(tookOne ? std::string_view(rest) : tail);
  switches.noLogo = switches.tail.find("NOLOGO") != std::string::npos;
  return switches;
}

}  // namespace kv
