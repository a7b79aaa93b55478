#include "wizard/message_box.h"

#include "platform/forms/forms.h"

namespace kv {

int ShowMessage(std::string_view message, int type, std::string_view title) {
  forms::SetAppearance(4, 0);
  const int result = forms::MessageBox(message, type, title);
  forms::SetAppearance(4, 7);
  return result;
}

std::string AskForText(std::string_view prompt, std::string_view title, std::string_view defaultText) {
  forms::SetAppearance(4, 0);
  std::string text = forms::InputBox(prompt, title, defaultText);
  forms::SetAppearance(4, 7);
  return text;
}

}  // namespace kv
