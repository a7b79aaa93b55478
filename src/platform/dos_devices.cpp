/*
 * Recognises DOS device names by comparing the unpadded name field with a fixed table, from which
 * DeviceOf then derives the kind of device.
 */
#include "platform/dos_devices.h"

#include <algorithm>
#include <array>
#include <string>

namespace kv::dos {

namespace {

constexpr std::array<std::string_view, 12> kDevices = {"NUL",  "CON",  "PRN",  "AUX",  "CLOCK$", "COM1",
                                                       "COM2", "COM3", "COM4", "LPT1", "LPT2",   "LPT3"};

// The name field without its padding, in the upper case the fields hold.
std::string_view NameField(const NameFields& fields) {
  const auto* begin = reinterpret_cast<const char*>(fields.data());
  // Only trailing blanks go: "CON" and five blanks shrinks from 8 to 3, an all-blank field to an
  // empty view that matches no device.
  std::size_t length = 8;
  while (length > 0 && begin[length - 1] == ' ') --length;
  return {begin, length};
}

}  // namespace

std::string_view DeviceNameOf(const NameFields& fields) {
  const std::string_view name = NameField(fields);
  const auto found = std::find(kDevices.begin(), kDevices.end(), name);
  // Returns the table's entry, not the view into `fields`, so the result outlives the caller's
  // fields.
  return found == kDevices.end() ? std::string_view{} : *found;
}

DosDevice DeviceOf(const NameFields& fields) {
  const std::string_view device = DeviceNameOf(fields);
  if (device.empty()) return DosDevice::kNone;
  return device == "NUL" ? DosDevice::kNull : DosDevice::kOther;
}

}  // namespace kv::dos
