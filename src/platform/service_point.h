#pragma once
// The one point through which the program reaches the host: start-up installs the
// host services, a test installs its own. Only the program and the top of the
// platform (the forms layer, the BASIC-style calls) reach for it; the adapters below
// are handed what they need.
#include <string>
#include <string_view>

namespace kv {

class DosFiles;
class Console;
class Clock;
class TextScreen;
class GraphicsScreen;

// Ending the program: thrown by EndProgram and caught by the host entry (or a test),
// so that every way out restores the terminal.
struct ProgramExit {
  int status = 0;
};
[[noreturn]] void EndProgram(int status);

// The command-line tail and starting a program in our place.
class ProgramHost {
 public:
  virtual ~ProgramHost() = default;
  // The command-line tail as DOS gives it: the arguments joined by single blanks.
  virtual std::string CommandTail() = 0;
  // Starts `dosProgram` (a DOS path) with the command tail `tail` in place of this
  // program, with the DOS current directory as its current directory. Does not
  // return. A missing program, or one this host cannot run, ends with a message that
  // names it and exit status 2.
  [[noreturn]] virtual void StartInPlace(std::string_view dosProgram, std::string_view tail) = 0;
};

struct Services {
  DosFiles* files = nullptr;
  Console* console = nullptr;
  Clock* clock = nullptr;
  ProgramHost* program = nullptr;
  TextScreen* text = nullptr;
  GraphicsScreen* graphics = nullptr;
};

Services& Sys();
void InstallServices(const Services& services);

}  // namespace kv
