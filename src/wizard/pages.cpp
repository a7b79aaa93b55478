// The nine pages created from their data, the screen's look and the welcome banner,
// as the start-up applies them before the first page is shown.
#include "wizard/pages.h"

#include <array>
#include <string>

#include "platform/forms/forms.h"
#include "wizard/page_data.h"
#include "wizard/page_names.h"
#include "wizard/wizard_state.h"

namespace kv {

std::span<const forms::PageDef* const> WizardPageData() {
  static const std::array<const forms::PageDef*, 9> pages = {
      &WelcomePage(), &DirectoryPage(), &SetupTypePage(), &ComponentsPage(), &EnvironmentPage(),
      &UpgradePage(), &ReadyToCopyPage(), &WarningsPage(), &InstallingPage()};
  return pages;
}

void CreateWizardPages() {
  for (const forms::PageDef* page : WizardPageData()) forms::CreatePage(*page);
}

void ApplyScreenAppearance() {
  struct Setting {
    int index, value;
  };
  // In this order, before any page is shown; settings 0 and 8 to 14 keep the layer's.
  static constexpr Setting kSettings[] = {
      {1, 0},     // frame background of an untitled active page: black
      {2, 3},     // its frame text: cyan
      {3, -1},    // shadow under the active page: on
      {4, 7},     // command button text: light grey
      {5, 0},     // screen behind the pages: black background
      {6, 8},     // ... dark grey foreground
      {7, 176},   // ... filled with the light shade
      {15, -1},   // three-dimensional controls: on
      {16, 1},    // active title line: blue background
      {17, 11},   // ... light cyan text
  };
  for (const Setting& setting : kSettings) forms::SetAppearance(setting.index, setting.value);
}

namespace {

constexpr char kBlock = '\xDB';
constexpr char kDoubleLine = '\xCD';

std::string Repeat(char ch, int count) { return std::string(static_cast<std::size_t>(count), ch); }
std::string Block() { return Repeat(kBlock, 1); }

// One "block, four double lines, block" link of the banner's chain.
std::string Link() { return Block() + Repeat(kDoubleLine, 4) + Block(); }

// Six links with four blanks between them, after two blanks.
std::string LinkRow() {
  std::string row = "  " + Link();
  for (int i = 1; i < 6; ++i) row += "    " + Link();
  return row;
}

// The same chain shifted by half a link, with a lone block at either end.
std::string OffsetLinkRow() {
  std::string row = "  " + Block();
  for (int i = 0; i < 5; ++i) row += "    " + Link();
  return row + "    " + Block();
}

// The title row: a block, sixteen blanks, the title, and a block in column 57.
std::string TitleRow() {
  std::string row = "  " + Block() + Repeat(' ', 16) + "Korvane EMAIL System";
  row += Repeat(' ', 57 - static_cast<int>(row.size()));
  return row + Block();
}

}  // namespace

void SetWelcomeBanner() {
  // The first row is one block longer than its label; the label shows 60.
  const std::string rows[7] = {
      Repeat(kBlock, 61),
      LinkRow(),
      OffsetLinkRow(),
      LinkRow(),
      "  " + Block() + "    " + Link() + Repeat(' ', 34) + Link() + "    " + Block(),
      "  " + Link() + Repeat(' ', 44) + Link(),
      TitleRow(),
  };
  for (int i = 0; i < 7; ++i) forms::SetCaption(page_name::kWelcome, control_name::Label(i + 1), rows[i]);
}

}  // namespace kv
