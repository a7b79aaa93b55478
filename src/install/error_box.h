#pragma once
// How the installation tells the user of a failure it can go on from, or stop at
// without losing anything: a modal "Error" box, in the words of the DOS error.
#include <string>
#include <string_view>

#include "platform/dos_error.h"

namespace kv {

// The message box of type 0 with the title "Error", appearance 4 at 0 around it.
void ShowErrorBox(std::string_view message);

// What went wrong, without the path that DosError puts in front ("access denied").
std::string WhatWentWrong(const DosError& error);

}  // namespace kv
