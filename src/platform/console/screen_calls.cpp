// The DOS-BASIC-like calls, over the installed services.
#include "platform/console/screen_calls.h"

#include <cstdio>

#include "platform/console.h"
#include "platform/console/clock.h"
#include "platform/console/graphics_screen.h"
#include "platform/console/plain_output.h"
#include "platform/console/text_screen.h"
#include "platform/cp437.h"
#include "platform/run_signals.h"

namespace kv {

namespace {

// Console output before any screen mode goes out a line at a time, as DOS would
// print it on whatever the screen showed; a PRINT ending in ";" waits for the rest.
// Its control characters go out as the glyphs the screen would show: a line holds
// text from outside (a path from a resume file), which must not steer the terminal.
std::string pendingPlainLine;
bool plainLinePending = false;

void PresentScreens() {
  Services& s = Sys();
  s.console->Present(*s.text, *s.graphics);
}

}  // namespace

void FlushPlainOutput() {
  if (!plainLinePending) return;
  plainLinePending = false;
  if (Sys().console) Sys().console->WritePlainLine(Cp437GlyphsToUtf8(pendingPlainLine));
  pendingPlainLine.clear();
}

void DiscardPlainOutput() {
  pendingPlainLine.clear();
  plainLinePending = false;
}

void SetTextMode() {
  Services& s = Sys();
  FlushPlainOutput();
  if (s.graphics->Active()) s.graphics->Leave();
  s.text->SetMode();
}

void SetColor(int foreground, int background) { Sys().text->SetColor(foreground, background); }

void ClearScreen() {
  Services& s = Sys();
  if (!s.text->ModeSet()) {
    // As DOS clears whatever the screen showed: the shell's text goes, and a line
    // still waiting for its end goes out first, so that nothing is lost headless.
    FlushPlainOutput();
    s.console->ClearPlainScreen();
  }
  s.text->Clear();
}

void Locate(int row, int col) { Sys().text->Locate(row, col); }

void PrintText(std::string_view cp437, bool endLine) {
  Services& s = Sys();
  if (s.text->ModeSet()) {
    s.text->Print(cp437, endLine);
    return;
  }
  pendingPlainLine += cp437;
  plainLinePending = true;
  if (endLine) FlushPlainOutput();
}

std::string Inkey() {
  Services& s = Sys();
  PresentScreens();
  while (true) {
    InputEvent event = s.console->Poll();
    if (event.kind == InputEvent::Kind::kKey) return std::move(event.key);
    if (event.kind == InputEvent::Kind::kNone) break;
    // INKEY$ knows no mouse: clicks and the wheel are dropped.
  }
  s.clock->IdlePoll();
  return {};
}

// Every wait looks at the clock, so a signal ends the program here too.
double TimeOfDay() {
  EndIfSignalled();
  PresentScreens();
  return Sys().clock->Now();
}

std::string DateText() {
  const CalendarDate today = Sys().clock->Today();
  char text[40];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", today.month, today.day, today.year);
  return text;
}

void IdleMoment() {
  EndIfSignalled();
  Sys().clock->IdlePoll();
}

bool EnterGraphicsMode() {
  Services& s = Sys();
  if (!s.console->GraphicsAvailable()) return false;
  FlushPlainOutput();
  s.graphics->Enter();
  return true;
}

void LeaveGraphicsMode() {
  Services& s = Sys();
  s.graphics->Leave();
  s.text->SetMode();
}

void PortOut(int port, std::uint8_t value) { Sys().graphics->Out(port, value); }

void PutPixel(int x, int y, std::uint8_t index) { Sys().graphics->SetPixel(x, y, index); }

void GraphicsLocate(int row, int col) { Sys().graphics->Locate(row, col); }

void SetGraphicsTextColor(std::uint8_t index) { Sys().graphics->SetTextColor(index); }

void GraphicsPrint(std::string_view cp437) { Sys().graphics->Print(cp437); }

void RefreshScreen() { PresentScreens(); }

void TakeSnapshot() {
  Services& s = Sys();
  s.console->Snapshot(*s.text, *s.graphics);
}

}  // namespace kv
