/*
 * Shows failure messages and strips the path from a DosError's text.
 */
#include "install/error_box.h"

#include "platform/forms/forms.h"

namespace kv {

void ShowErrorBox(std::string_view message) {
  forms::SetAppearance(4, 0);
  forms::MessageBox(message, forms::kMsgOk, "Error");
  forms::SetAppearance(4, 7);
}

std::string WhatWentWrong(const DosError& error) {
  const std::string what = error.what();
  const std::string prefix = error.path() + ": ";
  // Path "A.EXE" turns "A.EXE: access denied" into "access denied"; text without that prefix
  // returns whole.
  if (!error.path().empty() && what.compare(0, prefix.size(), prefix) == 0) return what.substr(prefix.size());
  return what;
}

}  // namespace kv
