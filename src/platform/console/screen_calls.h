#pragma once
// The calls the program makes to the screen, keyboard and clock, in the shape DOS
// BASIC gives them (LOCATE, COLOR, PRINT, INKEY$, TIMER, SCREEN 13, OUT), over the
// installed services, so that the rest of the program stays plain procedures.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/service_point.h"

namespace kv {

// --- Text screen ---------------------------------------------------------------
void SetTextMode();                       // SCREEN 0: WIDTH 80, 25 rows, colour
void SetColor(int foreground, int background = -1);  // COLOR; -1 keeps
void ClearScreen();                       // CLS; before any mode, the terminal's too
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
// DATE$: today's date as "MM-DD-YYYY".
std::string DateText();
// A moment's rest inside a busy wait over TimeOfDay, so that a pause of a second
// does not spin the processor (the virtual clock moves on one tick instead).
void IdleMoment();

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
