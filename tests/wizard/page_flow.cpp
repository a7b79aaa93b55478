/*
 * Runs the wizard's real page handlers on test drives and reads back what they did. SetUp binds
 * the handlers and puts a wrapper round the test console, which notes the button text colour
 * whenever something waits for a key; TearDown puts the plain console and files back. In between,
 * Open shows one page, Run feeds keys and turns a program exit into a status, and the other
 * methods look at the screen, the snapshots and drive C:. The colour getters read from the
 * wrapper, so they work only once SetUp has run.
 */
#include "page_flow.h"

#include <algorithm>
#include <filesystem>

#include "platform/console.h"
#include "platform/forms/forms.h"
#include "platform/service_point.h"
#include "shared/run_context.h"
#include "support/screen_words.h"
#include "support/services/files_in_place.h"
#include "wizard/handler_table.h"
#include "wizard/page_data.h"
#include "wizard/page_names.h"

namespace kv::wizard_test {

namespace {

// A free function, because the base class constructor needs the options before the members of
// PageFlow exist. D: is on both lists: present, but write-protected.
test::TestServicesOptions FlowDrives() {
  test::TestServicesOptions options;
  options.drives = "CD";
  options.readOnlyDrives = "D";
  return options;
}

// A text each page shows and no other does (the typical/custom and the components
// pages share their title).
struct PageMark {
  const char* page;
  const char* words;
};
constexpr PageMark kPageMarks[] = {
    {page_name::kWelcome, "This wizard will install Korvane"},
    {page_name::kDirectory, "Please specify the directory"},
    {page_name::kSetupType, "There are two ways to install Korvane"},
    {page_name::kComponents, "Choose the individual components"},
    {page_name::kEnvironment, "require that you specify which operating environment"},
    {page_name::kReadyToCopy, "The Setup Wizard is ready to install the files"},
    {page_name::kUpgrade, "An installation was found in that directory"},
    {page_name::kWarnings, "found potential problems"},
    {page_name::kInstalling, "Tasks:"},
};

}  // namespace

// The test's console with one thing added: what setting 4 was whenever a modal box
// waited for its key (the pages themselves only poll).
struct PageFlow::BoxWatch final : Console {
  explicit BoxWatch(Console& wrapped) : inner(wrapped) {}
  void WritePlainLine(std::string_view utf8) override { inner.WritePlainLine(utf8); }
  void ClearPlainScreen() override { inner.ClearPlainScreen(); }
  void Present(const TextScreen& text, const GraphicsScreen& graphics) override { inner.Present(text, graphics); }
  bool GraphicsAvailable() override { return inner.GraphicsAvailable(); }
  InputEvent Poll() override { return inner.Poll(); }
  InputEvent Wait() override {
    // Noted before the wait itself, so a wait that ends in an exception is counted too.
    buttonText.push_back(forms::Appearance(4));
    return inner.Wait();
  }
  void Snapshot(const TextScreen& text, const GraphicsScreen& graphics) override { inner.Snapshot(text, graphics); }
  void Shutdown(const TextScreen& text) override { inner.Shutdown(text); }
  std::vector<std::pair<std::string, std::string>> InheritedSettings() override { return inner.InheritedSettings(); }

  Console& inner;
  std::vector<int> buttonText;
};

PageFlow::PageFlow() : WizardScreen(FlowDrives()) {}

void PageFlow::SetUp() {
  WizardScreen::SetUp();
  run_.package.path = "C:\\tobrek.pak";
  services_.WriteHostFile('C', "tobrek.pak", "the package");
  RegisterPageHandlers(wizard_);
  watch_ = std::make_shared<BoxWatch>(*Sys().console);
  // Works on a copy of the current services and changes the console alone, so the others stay as
  // WizardScreen::SetUp left them.
  Services services = Sys();
  services.console = watch_.get();
  InstallServices(services);
}

const std::vector<int>& PageFlow::ButtonTextWhileBoxesWaited() const { return watch_->buttonText; }

bool PageFlow::BoxesHadBlackButtonText() const {
  const std::vector<int>& colours = watch_->buttonText;
  // all_of is true for an empty range, so without the first test a run in which no box came would
  // pass.
  return !colours.empty() && std::all_of(colours.begin(), colours.end(), [](int colour) { return colour == 0; });
}

void PageFlow::TearDown() {
  WizardScreen::TearDown();
  Services services = Sys();
  services.console = &watch_->inner;
  // UseFiles may have installed a wrapper local to the test body, which is gone by now.
  services.files = &services_.files();
  InstallServices(services);
}

void PageFlow::UseFiles(DosFiles& files) { test::UseFiles(files); }

void PageFlow::Open(std::string_view page) {
  for (const forms::PageDef* data : WizardPageData()) forms::HidePage(data->name);
  Show(page);
}

std::optional<int> PageFlow::Run(std::string_view tokens) {
  try {
    Press(tokens);
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
  return std::nullopt;
}

std::string PageFlow::ShownPage() {
  RefreshScreen();
  const std::string words = test::ScreenWords(services_.ScreenRows());
  std::string shown;
  for (const PageMark& mark : kPageMarks) {
    // Pages that show together are joined with "+", so a page left behind another spoils the
    // comparison with a single name.
    if (words.find(mark.words) != std::string::npos) shown += (shown.empty() ? "" : "+") + std::string(mark.page);
  }
  return shown;
}

bool PageFlow::Snapped(const std::string& words) { return test::AnySnapshotShows(services_.snapshots(), words); }

std::vector<std::string> PageFlow::StateFileLines() {
  if (!std::filesystem::exists(services_.DriveDir('C') / "kvsetup.ins")) return {};
  const std::string text = services_.ReadHostFile('C', "kvsetup.ins");
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      // Marks a last line without its ending, so "a\r\nb" gives "a" and "b(no CR LF)".
      lines.push_back(text.substr(start) + "(no CR LF)");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

bool PageFlow::DosFileExists(const std::string& dosPath) { return services_.files().Exists(dosPath); }

void PageFlow::MakeDir(const std::string& relativePath) {
  std::filesystem::create_directories(services_.DriveDir('C') / relativePath);
}

}  // namespace kv::wizard_test
