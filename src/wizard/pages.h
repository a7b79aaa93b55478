#pragma once
// The nine wizard pages and the screen's look, as start-up applies them.

namespace kv {

// Creates all nine pages from their data, hidden (each page's source holds its data),
// and clears what the wizard keeps beside them (wizard_state.h).
void CreateWizardPages();
// The appearance settings of the start-up, in their order.
void ApplyScreenAppearance();
// The seven banner rows into LABEL1 to LABEL7 of the welcome page.
void SetWelcomeBanner();

}  // namespace kv
