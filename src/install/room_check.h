#pragma once
// Whether the target drive can take the installation, asked before anything changes:
// a copy that runs out of room half-way leaves an installation neither old nor new.
#include <cstdint>
#include <optional>
#include <string>

#include "shared/setup_answers.h"
#include "shared/target_dir.h"

namespace kv {

struct RoomShortage {
  std::string drive;  // "C:"
  std::int64_t needed = 0;
  std::int64_t free = 0;
};

// The room the copy needs on the target's drive: every chosen entry that will be
// written, less the files it replaces, and one temporary copy of the largest (a file
// is written beside the old one before it takes its place). Nothing when the drive
// has that much free; what is missing otherwise.
std::optional<RoomShortage> CheckRoomFor(const SetupAnswers& answers, const TargetDir& target);

// "There is not enough room on drive C: ..." for the Error box.
std::string RoomShortageMessage(const RoomShortage& shortage);

}  // namespace kv
