#pragma once
// How the layers below the wizard reach the user: the Error box and the display it
// stands on. The wizard owns the forms and implements this; the run, the preparation
// and the ends of a run take it by reference, so that nothing below the wizard and
// start-up draws a box itself.
#include <string_view>

namespace kv {

class UserBoxes {
 public:
  virtual ~UserBoxes() = default;

  // An "Error" box with one OK button over what the display shows; returns once the
  // user has closed it.
  virtual void ShowError(std::string_view message) = 0;
  // The forms display comes up over the console, or goes and leaves a clear text
  // screen for plain console lines.
  virtual void EnterDisplay() = 0;
  virtual void LeaveDisplay() = 0;
};

}  // namespace kv
