#pragma once
// The mark that tells the setup program apart from every other file: an ELF note the
// build puts into kvsetup alone (setup_program_mark.cpp is linked into no other
// program), owner kSetupMarkOwner, type kSetupMarkType, its description a
// SetupMarkDescription in the program's byte order. The release tools look for it
// before they put a program in front of a package, and kvpack exe stamps it with the
// digest of that package. `readelf -n` shows it.
#include <cstddef>
#include <cstdint>

namespace kv {

inline constexpr char kSetupMarkOwner[] = "Korvane";
inline constexpr std::uint32_t kSetupMarkType = 1;
// Raised when the setup program changes in a way the release tools must know of.
inline constexpr std::uint32_t kSetupMarkVersion = 2;

// The stamp: the digest of the header and checksum list of the package the program
// is put in front of (HeaderAndListDigest), and its complement. Both are zero in a
// program no kvpack exe has stamped. The complement makes every single flipped bit
// tell: a stamped slot has 64 bits set, so none makes it look empty, and no flip
// keeps the two words each other's complement.
struct PackageStamp {
  std::uint64_t digest = 0;
  std::uint64_t complement = 0;
};

// A note's fields are 4-byte words: the stamp's two 64-bit numbers lie in it as four
// words, each number as 8 bytes in the program's byte order.
struct SetupMarkDescription {
  std::uint32_t version = kSetupMarkVersion;
  std::uint32_t stamp[4] = {};
};
inline constexpr std::size_t kStampOffsetInMark = offsetof(SetupMarkDescription, stamp);
inline constexpr std::size_t kStampSize = sizeof(SetupMarkDescription::stamp);
static_assert(sizeof(SetupMarkDescription) == 20 && kStampOffsetInMark == 4 && kStampSize == 16,
              "the tools rely on this layout");

constexpr PackageStamp StampFor(std::uint64_t digest) { return {digest, ~digest}; }

enum class StampState {
  kEmpty,    // an unstamped program
  kSound,    // a digest and its complement
  kDamaged,  // anything else
};
constexpr StampState StateOf(const PackageStamp& stamp) {
  if (stamp.digest == 0 && stamp.complement == 0) return StampState::kEmpty;
  return stamp.complement == ~stamp.digest ? StampState::kSound : StampState::kDamaged;
}

// The stamp as the running setup program holds it in its own mark. Defined with the
// mark, in the setup program alone.
PackageStamp StampOfThisProgram();

}  // namespace kv
