#pragma once
// The console of a person at a terminal: ncursesw for the text screen, keys and mouse,
// chafa for the graphics screen.
#include <memory>

#include "platform/console.h"

namespace kv {

class TerminalConsole : public Console {
 public:
  // False makes the graphics mode unavailable (a machine without VGA).
  virtual void SetGraphicsAvailable(bool available) = 0;
};

// The terminal is taken over (alternate screen, keyboard modes) only when the program
// first shows a screen or reads a key; until then plain lines go to standard output.
// Then it is asked once what pictures it can show (terminal_query.h), waiting at most
// 100 ms for the answer.
// Ctrl-C, SIGTERM and SIGHUP restore the terminal before the program dies of them.
std::unique_ptr<TerminalConsole> MakeTerminalConsole();

}  // namespace kv
