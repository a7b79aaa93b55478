#pragma once
// The page handlers, one source a page, and what they share. The forms layer runs
// them through the bindings of page_handlers.h.
#include <string>
#include <string_view>

namespace kv {

// A message box with the buttons in black text, as every box of the wizard has them,
// and the pages' light grey again once it has closed.
int ShowMessage(std::string_view message, int type, std::string_view title);
// The input box the same way: its buttons stand on the same light grey as a message
// box's, where the pages' light grey text would not show.
std::string AskForText(std::string_view prompt, std::string_view title, std::string_view defaultText);

// Every Cancel button but the warnings page's, and every close command.
void CancelSetup();

// Welcome page.
void WelcomeNext();
// Directory page.
void CheckDirectory();
// Typical/custom page.
void ChooseTypical();
void ChooseCustom();
void TypicalCustomPrevious();
// Components page.
void CheckComponents();
void ComponentsPrevious();
// Environment page.
void CheckEnvironment();
void EnvironmentPrevious();
// Ready-to-copy page.
void StartCopy();
void ReadyToCopyPrevious();
// Upgrade page.
void ChooseUpgrade();
void UpgradePrevious();
// Warnings page.
void ContinueUpgrade();
void AbandonUpgrade();
void ExportWarnings();

// The export file's first line for the date "MM-DD-YYYY" and the time of day in
// seconds since midnight: the seconds rounded to the nearest whole one, so that from
// 23:59:59.5 on it is 00:00:00 of the next day.
std::string ExportHeaderLine(std::string_view dateText, double timeOfDay);

}  // namespace kv
