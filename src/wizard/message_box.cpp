/*
 * Answers a modal box from the prepared answers where they have a reply, and otherwise puts it on
 * the screen and waits for the user.
 */
#include "wizard/message_box.h"

#include <optional>

#include "platform/forms/forms.h"
#include "wizard/unattended_run.h"

namespace kv {

int ShowMessage(RunContext& run, const std::optional<Answers>& answers, std::string_view message, int type,
                std::string_view title) {
  // Returning here leaves the forms layer untouched, so an answered box changes no appearance
  // setting.
  if (const std::optional<int> answered = AnsweredMessage(run, answers, message, type, title)) return *answered;
  forms::SetAppearance(4, 0);
  const int result = forms::MessageBox(message, type, title);
  forms::SetAppearance(4, 7);
  return result;
}

int ShowMessage(WizardContext& wizard, std::string_view message, int type, std::string_view title) {
  return ShowMessage(wizard.run, wizard.answers, message, type, title);
}

std::string AskForText(WizardContext& wizard, std::string_view prompt, std::string_view title,
                       std::string_view defaultText) {
  // The optional is tested, not the text, so an empty answer still counts as one and no box opens.
  if (std::optional<std::string> answered = AnsweredText(wizard.run, wizard.answers, prompt, title)) return *answered;
  forms::SetAppearance(4, 0);
  std::string text = forms::InputBox(prompt, title, defaultText);
  forms::SetAppearance(4, 7);
  return text;
}

}  // namespace kv
