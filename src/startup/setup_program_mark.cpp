// The setup program's mark (setup_program_mark.h), in a note section of its own. Built
// into the kvsetup program alone, not into the startup library, so that no test or
// tool program carries it.
#include "startup/setup_program_mark.h"

#include <string_view>

namespace kv {

namespace {

struct SetupMarkNote {
  std::uint32_t ownerSize = sizeof kSetupMarkOwner;
  std::uint32_t descriptionSize = sizeof(std::uint32_t);
  std::uint32_t type = kSetupMarkType;
  char owner[sizeof kSetupMarkOwner] = "Korvane";
  std::uint32_t version = kSetupMarkVersion;
};
static_assert(std::string_view(SetupMarkNote{}.owner) == kSetupMarkOwner);
static_assert(sizeof kSetupMarkOwner % 4 == 0, "a note's owner is padded to 4 bytes; this one needs none");

// Nothing reads it at run time; `used` keeps it in the program all the same.
[[gnu::used, gnu::section(".note.korvane.setup"), gnu::aligned(4)]] const SetupMarkNote kSetupMarkNote{};

}  // namespace

}  // namespace kv
