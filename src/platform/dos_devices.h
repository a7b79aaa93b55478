#pragma once
// The DOS character devices a file name can stand for. DOS judges a name by its name
// field alone, so "NUL", "nul.txt" and "C:\KV\Con.Log" all name a device, in any
// folder; no file of such a name can exist.
#include <string_view>

#include "platform/dos_names.h"

namespace kv::dos {

enum class DosDevice {
  kNone,   // an ordinary name
  kNull,   // NUL: writes vanish, reads find the end of the file at once
  kOther,  // CON, PRN, AUX, CLOCK$, COM1 to COM4, LPT1 to LPT3: no such device here
};

DosDevice DeviceOf(const NameFields& fields);

// "NUL", "CLOCK$": the device's own name, from a name that names one ("nul.txt").
std::string_view DeviceNameOf(const NameFields& fields);

}  // namespace kv::dos
