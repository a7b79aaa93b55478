#pragma once
// The wizard's modal boxes as every handler shows them: appearance 4 (the buttons'
// text) at 0 while the box is up, so that its buttons read in black on its light
// grey, and back to the pages' 7 once it has closed.
#include <string>
#include <string_view>

namespace kv {

// forms::MessageBox: 1 for OK, 6 for Yes, 7 for No.
int ShowMessage(std::string_view message, int type, std::string_view title);
// forms::InputBox: the field's text after OK, "" after Cancel.
std::string AskForText(std::string_view prompt, std::string_view title, std::string_view defaultText);

}  // namespace kv
