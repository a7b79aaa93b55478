#pragma once
// The one point through which the program reaches the host: start-up installs the
// host services, a test installs its own. Only the program and the top of the
// platform (the forms layer, the BASIC-style calls) reach for it; the adapters below
// are handed what they need.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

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

// A program that, when it is done, starts this program again from the current
// directory (the migration tool) cannot do so where it runs under an emulator: this
// program is not a DOS program there. The host does it in its stead once the started
// program has ended: when the program ended with status 0 and `whenExists` (a DOS
// path) exists then, it starts `thenStart` (a DOS path, found as for any start) with
// an empty command tail in the same DOS current directory, as the program would have.
//
// Otherwise what is known is told. A program that could not be started at all did
// nothing: the files of `notStarted` go and its lines are said after the reason, and
// the end status is 2. A program that started and ended with another status, or
// whose end is not known (the emulator ended before the program's status was
// recorded), may have done part of its work: the host says that it started and how
// it ended, then the files of `failed` go and its lines are said, and the end status
// is the program's own (2 when its end is not known). Files go each when it exists,
// in their order, a failing deletion passed over.
struct AfterDosProgram {
  struct Failure {
    std::vector<std::string> deletes;
    std::vector<std::string> lines;
  };
  std::string whenExists;
  std::string thenStart;
  Failure notStarted;
  Failure failed;
};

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
  // The same, for a program that starts this one again when it is done. A host on
  // which every program it starts can do that itself has nothing more to do.
  [[noreturn]] virtual void StartInPlace(std::string_view dosProgram, std::string_view tail,
                                         const AfterDosProgram& after) {
    static_cast<void>(after);
    StartInPlace(dosProgram, tail);
    std::abort();  // not reached: the start above does not return
  }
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
