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
// A terminal it cannot use (TERM unset or unknown, a description without cursor
// addressing such as TERM=dumb) throws std::runtime_error here, naming the type and
// what is missing, before anything is drawn. Every signal whose default ends the
// program (Ctrl-C, Ctrl-\, SIGTERM, SIGHUP, ...) restores the terminal before the
// program dies of it.
//
// A terminal of 80 x 24 shows the 80 x 25 screen without a row that shows nothing at
// that moment (terminal_fit.h), and mouse rows map through the same offset; a
// terminal smaller than what the screen needs shows a request to grow instead. A
// resize is taken wherever the program presents the screen or polls the keys, so
// every screen (those drawn outside the forms event loop too) is redrawn whole at once.
std::unique_ptr<TerminalConsole> MakeTerminalConsole();

}  // namespace kv
