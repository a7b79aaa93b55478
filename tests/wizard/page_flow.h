#pragma once
// The wizard as the start-up leaves it, with the real handlers bound: a package file
// and the work drive on C:, a write-protected D:, and ways to read what happened
// (the page on top, the boxes shown, the StateFile, the end of the run).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/run_context.h"
#include "wizard/run_pages.h"
#include "wizard/wizard_state.h"
#include "wizard_screen.h"

namespace kv::wizard_test {

class PageFlow : public WizardScreen {
 protected:
  PageFlow();

  // The wizard's state, as the bound handlers leave it.
  WizardState& Wizard() { return wizard_.state; }
  // The directory the directory page confirmed, "" for none.
  std::string ConfirmedDir() { return Wizard().targetDir ? Wizard().targetDir->WithBackslash() : ""; }

  // What the start binds the handlers to.
  RunContext run_;
  FormsRunPages pages_{run_};
  WizardContext wizard_{run_, pages_, {}, {}};
  void SetUp() override;
  void TearDown() override;

  // Shows `page` as the only page, as the flow would have left it.
  void Open(std::string_view page);
  // Feeds key tokens and handles them; the exit status when a handler ended the
  // program, nullopt while it runs on.
  std::optional<int> Run(std::string_view tokens);

  // The page that shows on top, known by a text of its own; "" for none.
  std::string ShownPage();
  // True when a snapshot (taken by a "snap" token) shows these words.
  bool Snapped(const std::string& words);

  // Appearance setting 4 (the buttons' text colour) each time a modal box waited for
  // a key, in order.
  const std::vector<int>& ButtonTextWhileBoxesWaited() const;
  // A box came, and every box had black button text all the while it was up.
  bool BoxesHadBlackButtonText() const;

  // The StateFile's lines, without their CR LF; empty when there is none.
  std::vector<std::string> StateFileLines();
  bool DosFileExists(const std::string& dosPath);
  // The program's DOS files go through `files` (a wrapper over services_.files())
  // until the test ends.
  void UseFiles(DosFiles& files);
  // Makes a host folder below drive C: ("KV").
  void MakeDir(const std::string& relativePath);

 private:
  struct BoxWatch;
  std::shared_ptr<BoxWatch> watch_;
};

}  // namespace kv::wizard_test
