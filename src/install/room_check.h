#pragma once
// Whether the target drive can take the installation, asked before anything changes:
// a copy that runs out of room half-way leaves an installation neither old nor new.
#include <cstdint>
#include <optional>
#include <string>

#include "shared/run_context.h"
#include "shared/setup_answers.h"
#include "shared/target_dir.h"

namespace kv {

struct RoomShortage {
  std::string drive;  // "C:"
  std::int64_t needed = 0;  // bytes, whole clusters of the drive
  std::int64_t free = 0;
};

// The most room the rest of the run takes on the target's drive at any moment, in
// whole clusters of that drive (a file of one byte takes one): first the missing
// levels of `target` and, when `makesSubdirectories`, its missing subdirectories, a
// cluster each; then the copy in its order, where each chosen entry is written under
// a temporary name beside the file it replaces, which goes only once the new copy is
// complete, so that the fullest moment of copy k is every earlier entry in place of
// its old file plus copy k whole; and last the hand-off file. A file kept as it is
// needs nothing; an entry whose name an earlier one took replaces that one. Files
// that the run deletes before the copy are not counted as room, as a read-only one
// stays. Nothing when the drive has that much free; what is missing otherwise.
std::optional<RoomShortage> CheckRoomFor(const PackageFile& package, const SetupAnswers& answers, const TargetDir& target,
                                         bool makesSubdirectories);

// "There is not enough room on drive C: ..." for the Error box.
std::string RoomShortageMessage(const RoomShortage& shortage);

}  // namespace kv
