// The setup program's mark (setup_program_mark.h), in a note section of its own. Built
// into the kvsetup program alone, not into the startup library, so that no test or
// tool program carries it.
#include "startup/setup_program_mark.h"

#include <cstring>
#include <string_view>

namespace kv {

namespace {

struct SetupMarkNote {
  std::uint32_t ownerSize = sizeof kSetupMarkOwner;
  std::uint32_t descriptionSize = sizeof(SetupMarkDescription);
  std::uint32_t type = kSetupMarkType;
  char owner[sizeof kSetupMarkOwner] = "Korvane";
  SetupMarkDescription description;
};
static_assert(std::string_view(SetupMarkNote{}.owner) == kSetupMarkOwner);
static_assert(sizeof kSetupMarkOwner % 4 == 0, "a note's owner is padded to 4 bytes; this one needs none");
static_assert(sizeof(SetupMarkDescription) % 4 == 0, "a note's description is padded to 4 bytes; this one needs none");

// `used` keeps it in the program though only the stamp's read below touches it.
[[gnu::used, gnu::section(".note.korvane.setup"), gnu::aligned(4)]] const SetupMarkNote kSetupMarkNote{};

}  // namespace

PackageStamp StampOfThisProgram() {
  // kvpack exe writes the stamp into the file after the build; a plain read would be
  // folded into the zeros the build put there.
  const volatile std::uint32_t* slot = kSetupMarkNote.description.stamp;
  std::uint32_t words[4];
  for (int i = 0; i < 4; ++i) words[i] = slot[i];
  PackageStamp stamp;
  std::memcpy(&stamp.digest, &words[0], sizeof stamp.digest);
  std::memcpy(&stamp.complement, &words[2], sizeof stamp.complement);
  return stamp;
}

}  // namespace kv
