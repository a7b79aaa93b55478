// kvpages: shows one wizard page, or one of the layer's boxes, on the screen as the
// start-up leaves it, so that a person can look at each page and try its keys. Every
// button and close box ends the tool and names what ended it.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console/screen_calls.h"
#include "platform/cp437.h"
#include "platform/forms/forms.h"
#include "platform/host/host_services.h"
#include "wizard/page_data.h"
#include "wizard/page_names.h"
#include "wizard/pages.h"

namespace {

namespace forms = kv::forms;

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

const forms::PageDef* FindPage(std::string_view name) {
  for (const forms::PageDef* page : kv::WizardPageData())
    if (SameName(page->name, name)) return page;
  return nullptr;
}

// On standard output when asked for, on standard error after a mistake.
int Usage(std::FILE* out = stderr) {
  std::fputs("usage: kvpages NAME\n  NAME is a page:", out);
  for (const forms::PageDef* page : kv::WizardPageData()) std::fprintf(out, " %s", page->name);
  std::fputs("\n  or a box of the forms layer: msgbox inputbox\n", out);
  return out == stderr ? 2 : 0;
}

// What ended the tool, printed once the terminal is back.
std::string g_outcome;

void Closed() {
  g_outcome = "closed";
  kv::EndProgram(0);
}

// The screen as InitializeSetup leaves it once the work drive is known.
void PrepareLayer() {
  kv::SetTextMode();
  kv::CreateWizardPages();
  kv::ApplyScreenAppearance();
  kv::SetWelcomeBanner();
  forms::SetText(kv::page_name::kDirectory, kv::control_name::kInstallDir, "C:\\KV");
}

constexpr int kSampleLines = 15;

void ShowPageAndWait(const forms::PageDef& page) {
  PrepareLayer();
  // Each button says its own name.
  for (const forms::ControlDef& control : page.controls) {
    if (control.kind != forms::ControlKind::kButton) continue;
    forms::OnClick(page.name, control.name, [name = control.name] {
      g_outcome = std::string("clicked ") + name;
      kv::EndProgram(0);
    });
  }
  if (page.closeBox) forms::OnClose(page.name, Closed);
  // The start-up leaves list boxes empty; sample lines give their keys, the wheel and
  // the scroll bar something to move.
  for (const forms::ControlDef& control : page.controls) {
    if (control.kind != forms::ControlKind::kListBox) continue;
    for (int i = 1; i <= kSampleLines; ++i) {
      forms::AddItem(page.name, control.name,
                     "Sample line " + std::to_string(i) + " of " + std::to_string(kSampleLines) +
                         ", shown by kvpages only");
    }
  }
  forms::EnterFormsDisplay();
  forms::ShowPage(page.name);
  forms::RunEventLoop();
}

std::string MessageBoxResult(int result) {
  switch (result) {
    case forms::kResultOk: return "OK";
    case forms::kResultYes: return "Yes";
    case forms::kResultNo: return "No";
    default: return "unknown";
  }
}

// The wizard's boxes stand over a page, which must not react while they are up.
constexpr const char* kPageBehindBoxes = kv::page_name::kWelcome;

// Both kinds of message box: the question, then a note of its answer.
void ShowMessageBox() {
  PrepareLayer();
  forms::EnterFormsDisplay();
  forms::ShowPage(kPageBehindBoxes);
  // Message boxes have black button text; the pages' light grey comes back after.
  forms::SetAppearance(4, 0);
  const int answer = forms::MessageBox("This is a message box with Yes and No. Continue?",
                                       forms::kMsgYesNo, "Question");
  const std::string named = MessageBoxResult(answer) + " (" + std::to_string(answer) + ")";
  const int noted = forms::MessageBox("You answered " + named + ". This box has one OK button.",
                                      forms::kMsgOk, "Answer");
  forms::SetAppearance(4, 7);
  g_outcome = "message box: " + named + ", then " + MessageBoxResult(noted) + " (" +
              std::to_string(noted) + ")";
}

void ShowInputBox() {
  PrepareLayer();
  forms::EnterFormsDisplay();
  forms::ShowPage(kPageBehindBoxes);
  forms::SetAppearance(4, 0);
  const std::string text =
      forms::InputBox("Type a file name for the list:", "Export", "C:\\KVWARN.TXT");
  forms::SetAppearance(4, 7);
  g_outcome = "input box: \"" + kv::Cp437ToUtf8(text) + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string name = argv[1];
  if (name == "--help" || name == "-h") return Usage(stdout);
  if (argc > 2) {
    std::fputs("kvpages: one NAME only\n", stderr);
    return Usage();
  }
  int status = 0;
  if (const forms::PageDef* page = FindPage(name)) {
    status = kv::RunWithHostServices(argc, argv, [page] { ShowPageAndWait(*page); });
  } else if (SameName(name, "msgbox")) {
    status = kv::RunWithHostServices(argc, argv, ShowMessageBox);
  } else if (SameName(name, "inputbox")) {
    status = kv::RunWithHostServices(argc, argv, ShowInputBox);
  } else {
    std::fprintf(stderr, "kvpages: no page or box named \"%s\"\n", name.c_str());
    return Usage();
  }
  if (!g_outcome.empty()) std::printf("%s\n", g_outcome.c_str());
  return status;
}
