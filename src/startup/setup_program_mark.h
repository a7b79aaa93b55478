#pragma once
// The mark that tells the setup program apart from every other file: an ELF note the
// build puts into kvsetup alone (setup_program_mark.cpp is linked into no other
// program), owner kSetupMarkOwner, type kSetupMarkType, its description the mark's
// version as a 32-bit number in the program's byte order. The release tools look for
// it before they put a program in front of a package. `readelf -n` shows it.
#include <cstdint>

namespace kv {

inline constexpr char kSetupMarkOwner[] = "Korvane";
inline constexpr std::uint32_t kSetupMarkType = 1;
// Raised when the setup program changes in a way the release tools must know of.
inline constexpr std::uint32_t kSetupMarkVersion = 1;

}  // namespace kv
