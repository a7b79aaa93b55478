#pragma once
// The one point through which the program reaches the host: start-up installs the
// host services, a test installs its own. Below it, the calls the program makes, in
// the shape DOS BASIC gives them (LOCATE, COLOR, PRINT, INKEY$, TIMER, SCREEN 13,
// OUT), so that the rest of the program stays plain procedures.
#include <cstdint>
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

// --- Text screen ---------------------------------------------------------------
void SetTextMode();                       // SCREEN 0: WIDTH 80, 25 rows, colour
void SetColor(int foreground, int background = -1);  // COLOR; -1 keeps
void ClearScreen();                       // CLS
void Locate(int row, int col);            // LOCATE, 1-based
// PRINT. Before any screen mode is set, text goes out as plain console lines.
void PrintText(std::string_view cp437, bool endLine);

// --- Keyboard and clock --------------------------------------------------------
// INKEY$: "" when no key is pending, one character, or character 0 and the scan
// code. Mouse events are dropped here. A poll that finds nothing moves the virtual
// clock one tick.
std::string Inkey();
// TIMER: seconds since midnight.
double TimeOfDay();

// --- VGA 320 x 200 x 256 -----------------------------------------------------------
// SCREEN 13; false when this console cannot show the graphics mode.
bool EnterGraphicsMode();
// Back to the 80 x 25 colour text mode (SCREEN 0), screen cleared.
void LeaveGraphicsMode();
void PortOut(int port, std::uint8_t value);   // OUT, for the DAC ports
void PutPixel(int x, int y, std::uint8_t index);  // POKE into segment A000
void GraphicsLocate(int row, int col);        // 40 x 25 grid, 1-based
void SetGraphicsTextColor(std::uint8_t index);
void GraphicsPrint(std::string_view cp437);   // without a line end

// Shows what changed on the screens now (consoles also do so whenever the program
// polls keys, reads the clock or waits).
void RefreshScreen();
// Appends a snapshot to the screen log (headless), for tools and tests.
void TakeSnapshot();

}  // namespace kv
