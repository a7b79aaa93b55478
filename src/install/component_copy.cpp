#include "install/component_copy.h"

#include <string>
#include <vector>

#include "install/installing_page.h"
#include "package/extract_entry.h"
#include "package/package_reader.h"
#include "platform/console/clock.h"
#include "platform/console/screen_calls.h"
#include "platform/forms/forms.h"
#include "shared/run_end.h"
#include "shared/run_state.h"

namespace kv {

namespace {

constexpr char kDarkShade = '\xB2';
constexpr char kLightShade = '\xB0';

bool IsChosen(char digit) {
  const auto ticked = [](const char* checkBox) { return forms::GetValue("Kvsetupo", checkBox) == 1; };
  switch (digit) {
    case '1': return ticked("CHECK1");
    case '2': return ticked("CHECK2");
    case '3': return ticked("CHECK3");
    default: return false;
  }
}

// The clock counts seconds since midnight; the difference stays right across it.
void PauseOneSecond() {
  const double start = TimeOfDay();
  while (SecondsBetween(start, TimeOfDay()) < 1.0) IdleMoment();
}

}  // namespace

std::int16_t BarStepFor(int entryCount) {
  const int divisor = entryCount - 1;
  if (divisor < 1) return 0;
  int step = kBarWidth / divisor;
  const int twiceRest = 2 * (kBarWidth % divisor);
  if (twiceRest > divisor || (twiceRest == divisor && step % 2 == 1)) ++step;
  return static_cast<std::int16_t>(step);
}

void AdvanceBar(std::string& BarFill, std::int16_t BarStep) {
  if (BarStep > 0) BarFill.append(static_cast<std::size_t>(BarStep), kDarkShade);
  if (BarFill.size() <= static_cast<std::size_t>(kBarWidth)) {
    forms::SetCaption(kInstallingPage, "CFPER2", BarRow(BarFill));
  }
}

void CopyComponents() {
  // The header afresh, checked, so that no name or place in it is trusted unseen.
  const std::vector<PackageEntry> entries = ReadCheckedPackage().entries;
  const auto EntryCount = static_cast<std::int16_t>(entries.size());
  const std::int16_t BarStep = BarStepFor(EntryCount);
  std::string BarFill;

  SetTaskMark("C4");
  for (int i = 2; i <= EntryCount; ++i) {
    const std::string& name = entries[static_cast<std::size_t>(i - 1)].name;
    if (!IsChosen(name.front())) continue;
    ShowStatus("Extracting/verifying " + name.substr(1));
    ExtractPackageEntry(name, TargetDir);
    PauseOneSecond();
    AdvanceBar(BarFill, BarStep);
  }
  forms::SetCaption(kInstallingPage, "CFPER2", BarRow(std::string(kBarWidth, kLightShade)));
  SetTaskMark("C5");
  SetTaskMark("C6");
  forms::HidePage(kInstallingPage);
  FinishSetup();
}

}  // namespace kv
