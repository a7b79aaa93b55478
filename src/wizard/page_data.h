#pragma once
// The data of the nine wizard pages (one source a page) and the small builders their
// control tables are written with, so that each table reads like a list of controls.
#include <span>
#include <string_view>

#include "platform/forms/forms.h"
#include "shared/product_names.h"

namespace kv {

const forms::PageDef& WelcomePage();
const forms::PageDef& DirectoryPage();
const forms::PageDef& SetupTypePage();  // typical or custom
const forms::PageDef& ComponentsPage();
const forms::PageDef& EnvironmentPage();
const forms::PageDef& ReadyToCopyPage();
const forms::PageDef& UpgradePage();
const forms::PageDef& WarningsPage();
const forms::PageDef& InstallingPage();

// All nine, in the order the wizard meets them.
std::span<const forms::PageDef* const> WizardPageData();

namespace page {

// Standard pages stand centred on the screen; full-screen pages cover it.
inline constexpr int kStandardRow = 3, kStandardCol = 7, kStandardHeight = 19, kStandardWidth = 66;
inline constexpr int kFullRow = 0, kFullCol = 0, kFullHeight = 25, kFullWidth = 80;
inline constexpr int kPageForeground = 7;  // frame and plain text of the black pages

// The maker's details (shared/product_names.h) stand in labels sized to them: the
// author's name 10 columns, the node address 9, the company's name 19. The welcome
// page centres the web address in a label of 17.
inline constexpr const char* kWebAddressCentred = " korvane.example ";
static_assert(std::string_view(kWebAddressCentred).substr(1, std::string_view(kWebAddress).size()) == kWebAddress,
              "the centred web address is the web address with a blank each side");

using forms::ButtonRole;
using forms::ControlDef;
using forms::ControlKind;

constexpr ControlDef Label(const char* name, int row, int col, int height, int width,
                           int foreground, const char* caption,
                           int background = forms::kPageColor) {
  return {name, ControlKind::kLabel, row, col, height, width, foreground, background,
          forms::kNoTab, ButtonRole::kNone, caption, 0};
}

// Buttons take their text colour from the screen appearance; `background` is the
// button's own colour.
constexpr ControlDef Button(const char* name, int row, int col, int height, int width,
                            int tab, ButtonRole role, const char* caption,
                            int background = 0) {
  return {name, ControlKind::kButton, row, col, height, width, forms::kPageColor,
          background, tab, role, caption, 0};
}

constexpr ControlDef CheckBox(const char* name, int row, int col, int height, int width,
                              int foreground, int tab, const char* caption, int value) {
  return {name, ControlKind::kCheckBox, row, col, height, width, foreground,
          forms::kPageColor, tab, ButtonRole::kNone, caption, value};
}

constexpr ControlDef TextBox(const char* name, int row, int col, int height, int width,
                             int foreground, int background, int tab) {
  return {name, ControlKind::kTextBox, row, col, height, width, foreground, background,
          tab, ButtonRole::kNone, "", 0};
}

constexpr ControlDef ListBox(const char* name, int row, int col, int height, int width,
                             int foreground, int background, int tab) {
  return {name, ControlKind::kListBox, row, col, height, width, foreground, background,
          tab, ButtonRole::kNone, "", 0};
}

}  // namespace page
}  // namespace kv
