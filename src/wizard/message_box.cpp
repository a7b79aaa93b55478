#include "wizard/message_box.h"

#include <optional>

#include "platform/forms/forms.h"
#include "wizard/unattended_run.h"

namespace kv {

int ShowMessage(std::string_view message, int type, std::string_view title) {
  if (const std::optional<int> answered = AnsweredMessage(message, type, title)) return *answered;
  forms::SetAppearance(4, 0);
  const int result = forms::MessageBox(message, type, title);
  forms::SetAppearance(4, 7);
  return result;
}

std::string AskForText(std::string_view prompt, std::string_view title, std::string_view defaultText) {
  if (std::optional<std::string> answered = AnsweredText(prompt, title)) return *answered;
  forms::SetAppearance(4, 0);
  std::string text = forms::InputBox(prompt, title, defaultText);
  forms::SetAppearance(4, 7);
  return text;
}

}  // namespace kv
