#pragma once
// The command tail as the start-up reads it: the switches of an unattended run taken
// out first, then the rest judged as the tail always was (it holds "NOLOGO", or it is
// empty, or it gets the usage text).
#include <optional>
#include <string>
#include <string_view>

namespace kv {

struct CommandSwitches {
  // The rest of the tail in upper case, once the switches below are out of it. A tail
  // without any of them is kept exactly as it came (blanks and all); otherwise its
  // other words, one blank between them.
  std::string tail;
  // No logo: `tail` holds "NOLOGO" anywhere (a plain substring test: /NOLOGO,
  // -nologo), or F4 was pressed in the countdown (the start-up sets it then).
  bool noLogo = false;
  // The paths given with /ANSWERS:, /SAVE: and /LOG:, as typed (DOS paths, relative to
  // the current folder).
  std::optional<std::string> answersFile;
  std::optional<std::string> saveFile;
  std::optional<std::string> logFile;
  // What is wrong with the switches ("/LOG: is given twice"), empty when nothing is.
  std::string fault;

  // The usage text is what the tail gets: a switch fault, or a rest that is neither
  // empty nor holds "NOLOGO".
  bool WantsUsage() const { return !fault.empty() || (!tail.empty() && !noLogo); }
};

// Words (runs of characters between blanks or tabs) that begin "/ANSWERS:", "/SAVE:" or
// "/LOG:" in any letter case are taken out of `tail` first, the path after the colon
// kept as typed; a switch given twice, or with nothing after its colon, is a fault.
// What is left is the tail in upper case (so "/LOG:C:\NOLOGO.TXT" alone does not skip
// the logo, and an unknown word still gets the usage text).
CommandSwitches ParseCommandSwitches(std::string_view tail);

}  // namespace kv
