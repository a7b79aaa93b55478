// kvdos: a look at the DOS layer through the drive map, for anyone who sets up drives.
#include <cstdio>
#include <string>

#include "kvdos_commands.h"
#include "platform/host/host_services.h"

namespace {

struct Command {
  const char* name;
  const char* operand;  // empty when the command takes none
  const char* what;
  void (*run)(const std::string& operand);
  // In place of `run`, for a command that reads its own operands and starts the host
  // services itself: its exit status, or kWrongArguments.
  int (*main)(int argc, char** argv) = nullptr;
};

const Command kCommands[] = {
    {"dir", "PATTERN", "names of the normal files a DOS find of PATTERN sees", kvdos::ListDirectory},
    {"screen", "", "the CP437 table in all colours", [](const std::string&) { kvdos::ShowCharacterTable(); }},
    {"keys", "", "echoes each key with its code (Esc twice ends)", [](const std::string&) { kvdos::EchoKeys(); }},
    {"picture", "", "a test picture in the 320 x 200 graphics mode",
     [](const std::string&) { kvdos::ShowTestPicture(); }},
    {"gif", "FILE [--raw OUT]",
     "a GIF file (host path) on the graphics screen, or --raw into OUT", nullptr,
     kvdos::ShowGif},
};

// On standard output when asked for, on standard error after a mistake.
int Usage(std::FILE* out = stderr) {
  bool first = true;
  for (const Command& command : kCommands) {
    std::string call = std::string("kvdos ") + command.name;
    if (*command.operand != '\0') call += std::string(" ") + command.operand;
    std::fprintf(out, "%s%-28s%s\n", first ? "usage: " : "       ", call.c_str(), command.what);
    first = false;
  }
  return out == stderr ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string name = argv[1];
  if (name == "--help" || name == "-h") return Usage(stdout);
  for (const Command& command : kCommands) {
    if (name != command.name) continue;
    if (command.main != nullptr) {
      const int status = command.main(argc, argv);
      if (status != kvdos::kWrongArguments) return status;
      std::fprintf(stderr, "kvdos: %s: wrong number of arguments\n", command.name);
      return Usage();
    }
    const int operands = *command.operand != '\0' ? 1 : 0;
    if (argc != 2 + operands) {
      std::fprintf(stderr, "kvdos: %s: wrong number of arguments\n", command.name);
      return Usage();
    }
    const std::string operand = operands > 0 ? argv[2] : "";
    return kv::RunWithHostServices(argc, argv, [&] { command.run(operand); });
  }
  std::fprintf(stderr, "kvdos: unknown command \"%s\"\n", name.c_str());
  return Usage();
}
